// Fuzzes the cross-check exports with a record and a short script of calls,
// and compares every answer with the reference model: the result of each
// call, the exact text in the message buffer, every call of the host
// printer with its format and each argument, and so the whole sequence of
// a First/Next walk.
// Input: the first 1033 bytes are the combined record (zero-padded), each
// byte after them one call (at most 32).
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "reference_model.h"
#include "vetro.h"

namespace {

using harness::host_resolver;

// The library and the model, side by side.
class script {
public:
    explicit script(const unsigned char *record) : record_(record) {
        // A known state to start from, whatever earlier inputs left: a record
        // that passes every rule.
        static const unsigned char passing[reference::record_size] = {};
        check(vetroAllCrossCheck(reinterpret_cast<const mpeg_all_settings *>(passing)),
              model_.all_cross_check(passing), "vetroAllCrossCheck on a zero record");
    }

    void step(unsigned op) {
        const auto *settings = reinterpret_cast<const mpeg_all_settings *>(record_);
        switch (op % 8) {
            case 0: check(vetroAllCrossCheck(settings), model_.all_cross_check(record_), "vetroAllCrossCheck"); break;
            case 1: check(vetroAllCrossCheckFirst(nullptr, settings), model_.first(false, record_), "First, no resolver"); break;
            case 2: check(vetroAllCrossCheckFirst(host_resolver, settings), model_.first(true, record_), "First, host printer"); break;
            case 3: check(vetroAllCrossCheckNext(settings), model_.next(record_), "Next"); break;
            case 4: check(vetroAllCrossCheckFirst(host_resolver, nullptr), model_.first(true, nullptr), "First, null record"); break;
            case 5: check(vetroAllCrossCheckNext(nullptr), model_.next(nullptr), "Next, null record"); break;
            case 6:
                check(vetroCrossCheck(&settings->video, &settings->audio, &settings->mux),
                      model_.cross_check_parts(record_), "vetroCrossCheck");
                break;
            case 7:
                // No encoder module is loaded in this program: refused before
                // any check, and nothing else changes.
                check(vetroAllSettings(settings), {2, {}}, "vetroAllSettings without modules");
                break;
        }
    }

private:
    void check(std::int32_t result, const reference::library::answer &expected, const char *call) {
        harness::check(result, expected, vetroGetLastErrString(), model_, call);
    }

    const unsigned char *record_;
    reference::library model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    unsigned char record[reference::record_size] = {};
    const std::size_t record_bytes = size < sizeof record ? size : sizeof record;
    std::memcpy(record, data, record_bytes);

    harness::host_heard.clear();
    script calls(record);
    const std::size_t last = size < record_bytes + 32 ? size : record_bytes + 32;
    for (std::size_t i = record_bytes; i < last; ++i) calls.step(data[i]);
    return 0;
}
