#include "json_writer.h"

#include "job_report.h"

namespace vetro_check {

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

json_writer &json_writer::string(const std::string &text) { return raw(json_string(text)); }
json_writer &json_writer::number(long long value) { return raw(std::to_string(value)); }
json_writer &json_writer::number_or_null(long long value) { return value < 0 ? null() : number(value); }
json_writer &json_writer::boolean(bool value) { return raw(value ? "true" : "false"); }
json_writer &json_writer::null() { return raw("null"); }

json_writer &json_writer::raw(const std::string &json) {
    before_value();
    out_ += json;
    return *this;
}

}  // namespace vetro_check
