// The one way the tool writes JSON: members and elements joined by ", ",
// keys by ": ", strings escaped as json_string does. A part already
// written as JSON elsewhere goes in whole with `raw`.
#ifndef VETRO_CHECK_JSON_WRITER_H
#define VETRO_CHECK_JSON_WRITER_H

#include <string>
#include <vector>

namespace vetro_check {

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
    json_writer &boolean(bool value);
    json_writer &null();
    json_writer &raw(const std::string &json);
    const std::string &text() const { return out_; }

private:
    void before_value();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element yet
    bool after_key_ = false;
};

}  // namespace vetro_check

#endif
