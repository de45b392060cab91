/*
 * Builds JSON as one growing string, and holds the UTF-8 check that decides which bytes pass into
 * it unchanged. Scalars, keys and opening brackets go through before_value, which picks the
 * separator from a stack with one flag per open container and from whether a key was just written.
 * Nesting is not checked: the caller must match each close with its open and follow each key with
 * one value.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

namespace vetro_check {
namespace {

// Gives the byte count of the well-formed sequence at `at`, or 0 if there is none. The second
// byte's range shuts out overlong forms, surrogates and values past U+10FFFF: ED A0 80 gives 0, as
// A0 is above the 9F allowed after ED.
std::size_t utf8_length(const std::string &text, std::size_t at) {
    // Past the end a byte reads as 0, which no continuation range accepts, so a cut-off sequence
    // gives 0.
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string fixed_text(double value, int digits) {
    char text[64];
    // JSON has no literal for NaN or infinity.
    std::snprintf(text, sizeof text, "%.*f", digits, std::isfinite(value) ? value : 0.0);
    return text;
}

bool utf8_text(const std::string &text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (const std::size_t length = utf8_length(text, at); length > 1) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x80) {
                    // Not text: the byte's Latin-1 reading, which is also what
                    // most Windows code pages mean by a letter there.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++at;
    }
    return out + "\"";
}


// A value after a key takes no comma, since key() already placed the member's. At the top level
// the stack is empty and nothing is written.
void json_writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ", ";
        first_.back() = false;
    }
}

json_writer &json_writer::open_object() {
    before_value();
    out_ += '{';
    // Pushed after before_value, which must settle the comma by the parent's flag.
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::close_object() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

json_writer &json_writer::open_array() {
    before_value();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::close_array() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

json_writer &json_writer::key(const char *name) {
    before_value();
    out_ += json_string(name) + ": ";
    after_key_ = true;
    return *this;
}

json_writer &json_writer::string(const std::string &value) { return text(json_string(value)); }
json_writer &json_writer::number(long long value) { return text(std::to_string(value)); }
json_writer &json_writer::number_or_null(long long value) { return value < 0 ? null() : number(value); }
json_writer &json_writer::number(const std::optional<long long> &value) { return value ? number(*value) : null(); }
json_writer &json_writer::decimal(double value, int digits) { return text(fixed_text(value, digits)); }
// Written unquoted and unchecked, so `digits` must already be a valid JSON number.
json_writer &json_writer::number_text(const std::string &digits) { return text(digits); }
json_writer &json_writer::boolean(bool value) { return text(value ? "true" : "false"); }
json_writer &json_writer::null() { return text("null"); }

json_writer &json_writer::text(const std::string &json) {
    before_value();
    out_ += json;
    return *this;
}

}  // namespace vetro_check
