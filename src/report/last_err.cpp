#include "report/last_err.h"

#include <cstdarg>
#include <cstdio>

#include "vetro.h"

namespace vetro::report {

char last_err_string[last_err_capacity];

int buffer_err_printf(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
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
        while (length < last_err_max_length && text[length] != '\0') {
            last_err_string[length] = text[length];
            ++length;
        }
    }
    last_err_string[length] = '\0';
}

}  // namespace vetro::report

extern "C" const char *vetroGetLastErrString(void) { return vetro::report::last_err_string; }
