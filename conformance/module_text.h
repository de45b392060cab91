// What every conformance module shares: its one message buffer, filled
// printf-style, and rates written as users read them.
#ifndef VETRO_CONFORMANCE_MODULE_TEXT_H
#define VETRO_CONFORMANCE_MODULE_TEXT_H

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#if defined(_WIN32)
#define CONFORMANCE_EXPORT extern "C" __declspec(dllexport)
#else
#define CONFORMANCE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace conformance {

// The module's latest refusal; the library copies it at once.
struct module_text {
    char text[256] = "";

    // Fills the text and returns `code`, so a check can end with it.
    std::int32_t refuse(std::int32_t code, const char *format, ...) {
        std::va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        return code;
    }
};

// A rate in bit/s as text: whole numbers without a fraction, others with
// as many digits as they need, NaN and infinities by name.
struct rate_text {
    char text[40];
    explicit rate_text(double value) {
        if (std::isnan(value)) std::snprintf(text, sizeof text, "NaN");
        else if (std::isinf(value)) std::snprintf(text, sizeof text, value < 0 ? "-infinity" : "infinity");
        else if (value == std::floor(value) && std::fabs(value) < 1e15) std::snprintf(text, sizeof text, "%.0f", value);
        else std::snprintf(text, sizeof text, "%.12g", value);
    }
};

}  // namespace conformance

#endif
