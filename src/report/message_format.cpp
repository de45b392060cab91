#include "report/message_format.h"

#include <cstring>

#include "report/last_err.h"

namespace vetro::report {
namespace {

// "00" to "99", for two digits at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value`, sign first, at the end of `digits`; returns
// where they start. INT_MIN too: the magnitude is taken unsigned.
char *decimal(int value, char (&digits)[12]) {
    char *at = digits + sizeof digits;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    while (magnitude >= 100) {
        const unsigned pair = magnitude % 100;
        magnitude /= 100;
        at -= 2;
        std::memcpy(at, digit_pairs + 2 * pair, 2);
    }
    if (magnitude >= 10) {
        at -= 2;
        std::memcpy(at, digit_pairs + 2 * magnitude, 2);
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--at = '-';
    return at;
}

// Checks the format first, so that a refused one writes nothing.
bool only_decimal_conversions(const char *format, std::size_t count) {
    std::size_t needed = 0;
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
        char digits[12];
        const char *first = decimal(args[next], digits);
        put(first, static_cast<std::size_t>(digits + sizeof digits - first));
        p = percent + 2;
    }
    *out = '\0';
}

}  // namespace vetro::report
