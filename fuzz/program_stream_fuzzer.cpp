// The program-stream reader on any bytes: it must end, within its memory,
// and what it reports must hold together. A walk listener checks that each
// stream's bytes arrive in order without gaps and that its access units
// start in order inside the bytes that arrived; the result must agree with
// what the listener saw. The file judge listens too, as the disc the first
// byte picks, and must hand back findings that hold together.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "file_judge.h"
#include "program_stream.h"

namespace {

using namespace program_stream;

[[noreturn]] void broken() { std::abort(); }

class checking_listener final : public walk_listener {
public:
    void pack(long long offset, long long, long long, long long) override {
        if (offset < last_pack_) broken();
        last_pack_ = offset;
        ++packs;
    }
    void data(std::size_t stream, long long, long long position, long long length, long long) override {
        if (stream >= max_streams || length < 0) broken();
        if (stream >= ends.size()) ends.resize(stream + 1, 0), unit_starts.resize(stream + 1, -1);
        if (position != ends[stream]) broken();
        ends[stream] = position + length;
    }
    void unit(std::size_t stream, long long position, long long) override {
        if (stream >= ends.size() || position < unit_starts[stream] || position > ends[stream]) broken();
        unit_starts[stream] = position;
    }
    void end() override { ++ends_seen; }

    std::vector<long long> ends, unit_starts;
    long long packs = 0, ends_seen = 0;

private:
    long long last_pack_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    memory_source source(data, size);
    probe_result result;
    read_error error;
    checking_listener listener;
    using formats::disc_format;
    constexpr disc_format discs[] = {disc_format::dvd, disc_format::svcd, disc_format::vcd};
    file_judge::judge judge(discs[size > 0 ? data[0] % 3 : 0], result);
    walk_fanout both({&listener, &judge});
    const bool ok = read_program_stream(source, result, error, &both);
    if (!ok) {
        if (error.message.empty()) broken();
        return 0;
    }
    if (listener.ends_seen != 1 || listener.packs != result.packs || result.streams.size() > max_streams) broken();
    long long payload = 0;
    for (std::size_t i = 0; i < result.streams.size(); ++i) {
        payload += result.streams[i].payload_bytes;
        if (i < listener.ends.size() && listener.ends[i] != result.streams[i].payload_bytes) broken();
    }
    // Sector headers are never payload.
    if (payload > static_cast<long long>(size) || result.bytes > static_cast<long long>(size)) broken();
    // A finding's place is in the input (an empty payload's at its end).
    for (const file_judge::finding &f : judge.findings())
        if (f.count < 1 || f.offset > static_cast<long long>(size) || f.text.rfind(f.tag_text() + ":", 0) != 0) broken();
    return 0;
}
