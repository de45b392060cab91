// The process-wide message buffer and the two ways text reaches it.
#ifndef VETRO_REPORT_LAST_ERR_H
#define VETRO_REPORT_LAST_ERR_H

#include <cstddef>

#include "vetro_internal.h"

namespace vetro::report {

VETRO_INTERNAL_BEGIN

inline constexpr std::size_t last_err_capacity = 1024;  // terminator included
inline constexpr std::size_t last_err_max_length = last_err_capacity - 1;

// Zero at load, so it reads as the empty string until the first write.
extern char last_err_string[last_err_capacity];

// The default printer: formats printf-style into last_err_string from its
// first byte and always NUL-terminates; a longer text is cut at 1023
// characters. Formats whose conversions are all %d (the library's own) are
// written without printf. The result is a length and is not read.
int buffer_err_printf(const char *format, ...);

// Copies `text` as it stands (a '%' is just a character) into
// last_err_string, reading no further than the first 1023 characters or its
// terminator. A null text leaves the buffer empty.
void copy_plain_text(const char *text);

VETRO_INTERNAL_END

// Only an empty buffer is left untouched: nothing is written that is there.
inline void clear_last_err() {
    if (last_err_string[0] != '\0') [[unlikely]]
        last_err_string[0] = '\0';
}

}  // namespace vetro::report

#endif
