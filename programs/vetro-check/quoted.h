// A value as a message repeats it: whole when short, its start when long,
// so one huge argument cannot flood the terminal.
#ifndef VETRO_CHECK_QUOTED_H
#define VETRO_CHECK_QUOTED_H

#include <cstddef>
#include <string>

namespace vetro_check {

inline constexpr std::size_t max_quoted_bytes = 64;

// `text` itself, or for a text of more than `max_quoted_bytes` bytes its
// first bytes (never half a UTF-8 character) and its size:
// 1234... (131072 bytes).
std::string shortened(const std::string &text);

// The same in single quotes: '1234', '1234...' (131072 bytes).
std::string quoted(const std::string &text);

}  // namespace vetro_check

#endif
