#include "quoted.h"

namespace vetro_check {
namespace {

// The start of a long text, cut at a character's first byte (UTF-8
// continuation bytes are 10xxxxxx).
std::string head(const std::string &text) {
    std::size_t cut = max_quoted_bytes - 16;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string size_of(const std::string &text) { return " (" + std::to_string(text.size()) + " bytes)"; }

}  // namespace

std::string shortened(const std::string &text) {
    return text.size() <= max_quoted_bytes ? text : head(text) + size_of(text);
}

std::string quoted(const std::string &text) {
    return text.size() <= max_quoted_bytes ? "'" + text + "'" : "'" + head(text) + "'" + size_of(text);
}

}  // namespace vetro_check
