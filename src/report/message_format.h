// Writing the library's own messages into the message buffer. Their only
// conversion is %d, so they need no general printf: literal runs are copied
// in blocks and each int is written in decimal, as printf writes it.
#ifndef VETRO_REPORT_MESSAGE_FORMAT_H
#define VETRO_REPORT_MESSAGE_FORMAT_H

#include <cstddef>

namespace vetro::report {

// Writes `format` into last_err_string from its first byte, each "%d"
// replaced by the next of the `count` values of `args`, cut at 1023
// characters and NUL-terminated. False, with nothing written, when the
// format has a conversion other than %d, or more %d than values.
bool write_message(const char *format, const int *args, std::size_t count);

// The same for a format known to hold only "%d" conversions, one for each
// of `args`: the library's own rule messages.
void write_rule_message(const char *format, const int *args);

}  // namespace vetro::report

#endif
