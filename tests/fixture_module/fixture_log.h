// What the fixture modules heard, kept by whoever scripts them: a test, the
// validation fuzzer.
#ifndef VETRO_TESTS_FIXTURE_LOG_H
#define VETRO_TESTS_FIXTURE_LOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "fixture_module/fixture_api.h"

namespace fixture_log {

struct heard {
    std::string module;               // the entry prefix, e.g. "norvPic"
    int entry;                        // enum fixture_entry
    const void *record;               // the pointer the check was given
    std::vector<unsigned char> bytes; // the record as the check saw it
    std::int32_t video_type, sample_rate;
    std::vector<unsigned char> past;  // what the multiplexer read past its part
};

inline std::vector<heard> heard_calls;

// The observer to hand to fixture_configure.
inline void observe(const fixture_call *call) {
    heard_calls.push_back({call->module, call->entry, call->record,
                           std::vector<unsigned char>(call->bytes, call->bytes + call->record_size), call->video_type,
                           call->sample_rate, std::vector<unsigned char>(call->past, call->past + call->past_size)});
}

}  // namespace fixture_log

#endif
