// What both fuzz targets share: stopping on a difference from the reference,
// and a host printer that hears exactly what a host would.
#ifndef VETRO_FUZZ_HARNESS_H
#define VETRO_FUZZ_HARNESS_H

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_model.h"
#include "vetro.h"

namespace harness {

inline void require(bool holds, const char *what, const std::string &detail = "") {
    if (holds) return;
    std::fprintf(stderr, "differs from the reference: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

inline std::vector<reference::report> host_heard;

// Reads one int for each %d, as a host printer must.
inline int host_printer(const char *format, ...) {
    reference::report heard{0, format, {}};
    std::va_list args;
    va_start(args, format);
    for (const char *p = std::strstr(format, "%d"); p != nullptr; p = std::strstr(p + 2, "%d"))
        heard.args.push_back(va_arg(args, int));
    va_end(args);
    host_heard.push_back(heard);
    return 0;
}

inline err_printer host_resolver(const char *name) {
    return std::strcmp(name, "err_printf") == 0 ? host_printer : nullptr;
}

inline std::string describe(const std::vector<reference::report> &reports) {
    std::string text;
    for (const auto &r : reports) {
        text += '[';
        text += reference::text_of(r);
        text += "] ";
    }
    return text;
}

// Compares one call's answer, what the host printer heard and the message
// buffer with the model's.
inline void check(std::int32_t result, const reference::library::answer &expected, const char *buffer,
                  const reference::library &model, const char *call) {
    require(result == expected.result, call,
            "result " + std::to_string(result) + ", expected " + std::to_string(expected.result));
    bool same = host_heard.size() == expected.host_reports.size();
    for (std::size_t i = 0; same && i < host_heard.size(); ++i)
        same = host_heard[i].format == expected.host_reports[i].format &&
               host_heard[i].args == expected.host_reports[i].args;
    require(same, call, "host printer heard " + describe(host_heard) + "expected " + describe(expected.host_reports));
    host_heard.clear();
    require(std::memchr(buffer, '\0', 1024) != nullptr, call, "buffer not terminated within 1024 bytes");
    require(model.buffer() == buffer, call, "buffer '" + std::string(buffer) + "', expected '" + model.buffer() + "'");
}

}  // namespace harness

#endif
