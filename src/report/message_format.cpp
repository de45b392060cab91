/*
 * Expands %d formats into last_err_string. write_message checks the conversions and then hands
 * over to write_rule_message, which takes one int for each '%' without looking at the letter after
 * it.
 */
#include "report/message_format.h"

#include <cstring>

#include "report/last_err.h"

namespace vetro::report {
namespace {

// Checks the format first, so that a refused one writes nothing.
bool only_decimal_conversions(const char *format, std::size_t count) {
    std::size_t needed = 0;
    // A '%' that ends the format is refused before p + 2 could step past the terminator.
    for (const char *p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p + 2, '%')) {
        if (p[1] != 'd') return false;
        ++needed;
    }
    return needed <= count;
}

}  // namespace

bool write_message(const char *format, const int *args, std::size_t count) {
    if (!only_decimal_conversions(format, count)) return false;
    write_rule_message(format, args);
    return true;
}

void write_rule_message(const char *format, const int *args) {
    char *out = last_err_string;
    // One byte is kept back, so the final NUL fits even when the text was cut.
    std::size_t room = last_err_max_length;
    const auto put = [&](const char *text, std::size_t length) {
        if (length > room) length = room;
        std::memcpy(out, text, length);
        out += length;
        room -= length;
    };
    const char *p = format;
    for (std::size_t next = 0;; ++next) {
        const char *percent = std::strchr(p, '%');
        if (percent == nullptr) {
            put(p, std::strlen(p));
            break;
        }
        put(p, static_cast<std::size_t>(percent - p));
        // The longest value, -2147483648, takes 11 characters.
        char digits[12];
        put(digits, static_cast<std::size_t>(put_decimal(digits, args[next]) - digits));
        p = percent + 2;
    }
    *out = '\0';
}

}  // namespace vetro::report
