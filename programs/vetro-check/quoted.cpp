#include "quoted.h"

namespace vetro_check {
namespace {

// The text, or the start of a long one, cut at a character's first byte
// (UTF-8 continuation bytes are 10xxxxxx), with `after_cut` and its size.
std::string cut(const std::string &text, const char *before, const char *after_cut) {
    std::string out = before;
    if (text.size() <= max_quoted_bytes) return out.append(text);
    std::size_t length = max_quoted_bytes - 16;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    out.append(text, 0, length).append(after_cut);
    return out.append(" (").append(std::to_string(text.size())).append(" bytes)");
}

}  // namespace

std::string shortened(const std::string &text) { return cut(text, "", "..."); }

std::string quoted(const std::string &text) {
    std::string out = cut(text, "'", "...'");
    if (text.size() <= max_quoted_bytes) out += '\'';
    return out;
}

}  // namespace vetro_check
