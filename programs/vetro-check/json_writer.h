// The one way the tool writes JSON: members and elements joined by ", ",
// keys by ": ", strings escaped as json_string does.
#ifndef VETRO_CHECK_JSON_WRITER_H
#define VETRO_CHECK_JSON_WRITER_H

#include <optional>
#include <string>
#include <vector>

namespace vetro_check {

// A JSON string literal: UTF-8 passes as it is, any other byte as \u00XX,
// its Latin-1 reading, so such a literal does not give back the bytes.
std::string json_string(const std::string &text);

// Whether `text` is well-formed UTF-8 throughout, so that json_string
// carries it exactly.
bool utf8_text(const std::string &text);

// `value` with `digits` after the point; 0 for what is not finite.
std::string fixed_text(double value, int digits);

class json_writer {
public:
    json_writer &open_object();
    json_writer &close_object();
    json_writer &open_array();
    json_writer &close_array();
    json_writer &key(const char *name);
    json_writer &string(const std::string &text);
    json_writer &number(long long value);
    json_writer &number_or_null(long long value);  // null for a negative value: "none"
    json_writer &number(const std::optional<long long> &value);  // null for none
    json_writer &decimal(double value, int digits);  // fixed digits after the point
    json_writer &number_text(const std::string &digits);  // a number already in words of digits
    json_writer &boolean(bool value);
    json_writer &null();
    const std::string &text() const { return out_; }

private:
    void before_value();
    json_writer &text(const std::string &json);
    std::string out_;
    std::vector<bool> first_;  // per open container: no element yet
    bool after_key_ = false;
};

}  // namespace vetro_check

#endif
