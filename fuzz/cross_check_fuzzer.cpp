// Fuzzes the cross-check exports with a record and a short script of calls,
// and checks what must hold whatever the input:
//  - every result is 0 or a code that call can give;
//  - a refusal's message carries the tag of its code;
//  - the message buffer is NUL-terminated within its 1024 bytes;
//  - a sequence on one record reports each failure once, at most four;
//  - mux_type 7 always gives 0.
// Input: the first 1033 bytes are the combined record (zero-padded), each
// byte after them one call.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "vetro.h"

namespace {

void require(bool holds, const char *what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::string host_message;
int host_calls = 0;

int host_printer(const char *format, ...) {
    char text[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host_message = text;
    ++host_calls;
    return 0;
}

err_printer host_resolver(const char *name) {
    return std::strcmp(name, "err_printf") == 0 ? host_printer : nullptr;
}

bool is_cross_check_code(std::int32_t code) {
    return code == 0 || code == VETRO_RESULT_MPEG2_MUX_REQUIRED || code == VETRO_RESULT_BITRATE_TOO_HIGH ||
           code == VETRO_RESULT_VCD_MUX_REQUIRED || code == VETRO_RESULT_SVCD_MUX_REQUIRED ||
           code == VETRO_RESULT_DVD_MUX_REQUIRED;
}

bool tag_matches(const std::string &message, std::int32_t code) {
    const std::string tag = message.substr(0, 5);
    switch (code) {
        case VETRO_RESULT_MPEG2_MUX_REQUIRED: return tag == "C000:";
        case VETRO_RESULT_BITRATE_TOO_HIGH: return tag == "C001:" || tag == "C004:";
        case VETRO_RESULT_VCD_MUX_REQUIRED: return tag == "C002:";
        case VETRO_RESULT_SVCD_MUX_REQUIRED: return tag == "C003:";
        case VETRO_RESULT_DVD_MUX_REQUIRED: return tag == "C005:";
        case VETRO_RESULT_INVALID: return tag == "C006:";
        default: return false;
    }
}

// What the script knows of the library's sequence.
struct sequence {
    bool known = false;  // started by this input on this record
    bool ended = false;
    std::set<std::string> tags;
};

class script {
public:
    explicit script(const mpeg_all_settings &record) : record_(record) {
        std::int32_t mux_type;
        std::memcpy(&mux_type, reinterpret_cast<const unsigned char *>(&record) + 957, sizeof mux_type);
        cross_check_off_ = mux_type == 7;
        // A known printer to start from; the counts stay as earlier input left them.
        require(vetroAllCrossCheck(nullptr) == VETRO_RESULT_INVALID, "null record gives 2");
    }

    void step(unsigned op) {
        host_calls = 0;
        const std::string before = vetroGetLastErrString();
        switch (op % 8) {
            case 0: report(vetroAllCrossCheck(&record_), false, start); break;
            case 1: host_printer_ = false; report(vetroAllCrossCheckFirst(nullptr, &record_), false, start); break;
            case 2: host_printer_ = true; report(vetroAllCrossCheckFirst(host_resolver, &record_), host_printer_, start); break;
            case 3: report(vetroAllCrossCheckNext(&record_), host_printer_, next); break;
            case 4:
                host_printer_ = true;
                null_record(vetroAllCrossCheckFirst(host_resolver, nullptr));
                break;
            case 5: null_record(vetroAllCrossCheckNext(nullptr)); break;
            case 6: {
                // Another record as far as the sequence goes: its sample rate reads 0.
                const std::int32_t r = vetroCrossCheck(&record_.video, &record_.audio, &record_.mux);
                host_printer_ = false;
                seq_ = {};
                require(is_cross_check_code(r), "vetroCrossCheck gives a cross-check code");
                require(r == 0 ? vetroGetLastErrString()[0] == '\0' : tag_matches(vetroGetLastErrString(), r),
                        "vetroCrossCheck leaves its failure's message");
                break;
            }
            case 7:
                // No encoder module is loaded here: refused before any check.
                require(vetroAllSettings(&record_) == VETRO_RESULT_INVALID, "no modules gives 2");
                require(before == vetroGetLastErrString(), "an unavailable module leaves the buffer");
                break;
        }
        require(std::memchr(vetroGetLastErrString(), '\0', 1024) != nullptr, "buffer terminated within 1024");
    }

private:
    enum kind { start, next };

    void null_record(std::int32_t r) {
        require(r == VETRO_RESULT_INVALID, "null record gives 2");
        const std::string message = host_printer_ ? host_message : vetroGetLastErrString();
        require(message == "C006:Invalid mpeg_all_settings parameter", "null record reports C006");
    }

    void report(std::int32_t r, bool through_host, kind how) {
        require(is_cross_check_code(r), "a cross-check code");
        if (cross_check_off_) require(r == 0, "mux_type 7 gives 0");
        if (how == start) host_printer_ = through_host;
        if (through_host) require(host_calls == (r != 0 ? 1 : 0), "the host printer hears each report once");
        if (r != 0) {
            const std::string message = through_host ? host_message : vetroGetLastErrString();
            require(tag_matches(message, r), "the message carries the code's tag");
        } else if (how == start && !through_host) {
            require(vetroGetLastErrString()[0] == '\0', "a pass that reports nothing leaves the buffer empty");
        }

        if (how == start) {
            seq_ = {};
            seq_.known = true;
            seq_.ended = r == 0;
            if (r != 0) seq_.tags.insert(message_tag(through_host));
            return;
        }
        if (!seq_.known) return;
        if (seq_.ended) {
            require(r == 0, "a finished sequence stays finished");
            return;
        }
        if (r == 0) {
            seq_.ended = true;
            return;
        }
        require(seq_.tags.insert(message_tag(through_host)).second, "each failure is reported once");
        require(seq_.tags.size() <= 4, "at most four failures");
    }

    std::string message_tag(bool through_host) const {
        return (through_host ? host_message : std::string(vetroGetLastErrString())).substr(0, 4);
    }

    const mpeg_all_settings &record_;
    bool cross_check_off_ = false;
    bool host_printer_ = false;
    sequence seq_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    mpeg_all_settings record;
    std::memset(&record, 0, sizeof record);
    const std::size_t record_bytes = size < sizeof record ? size : sizeof record;
    std::memcpy(&record, data, record_bytes);

    script calls(record);
    const std::size_t last = size < record_bytes + 32 ? size : record_bytes + 32;
    for (std::size_t i = record_bytes; i < last; ++i) calls.step(data[i]);
    return 0;
}
