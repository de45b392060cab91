#include "report/last_err.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "report/message_format.h"
#include "vetro.h"

namespace vetro::report {

char last_err_string[last_err_capacity];

namespace {
// More %d than any of the library's own messages has.
constexpr std::size_t max_decimal_args = 8;
}  // namespace

int buffer_err_printf(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    // The library's own messages: %d alone, written without printf.
    std::size_t count = 0;
    for (const char *p = std::strchr(format, '%'); p != nullptr && count <= max_decimal_args; p = std::strchr(p + 2, '%'))
        count += p[1] == 'd' ? 1 : max_decimal_args + 1;
    if (count <= max_decimal_args) {
        int values[max_decimal_args];
        for (std::size_t i = 0; i < count; ++i) values[i] = va_arg(args, int);
        va_end(args);
        write_rule_message(format, values);
        return static_cast<int>(std::strlen(last_err_string));
    }
    const int written = std::vsnprintf(last_err_string, sizeof last_err_string, format, args);
    va_end(args);
    if (written < 0) {
        // An encoding error leaves the contents unspecified; keep a valid text.
        last_err_string[0] = '\0';
    }
    return written;
}

void copy_plain_text(const char *text) {
    std::size_t length = 0;
    if (text != nullptr) {
        // Looks no further than the 1023 characters that can be kept.
        const void *end = std::memchr(text, '\0', last_err_max_length);
        length = end != nullptr ? static_cast<std::size_t>(static_cast<const char *>(end) - text) : last_err_max_length;
        std::memcpy(last_err_string, text, length);
    }
    last_err_string[length] = '\0';
}

}  // namespace vetro::report

extern "C" const char *vetroGetLastErrString(void) { return vetro::report::last_err_string; }
