// A second, plain implementation of what the library answers, written from
// the rules and sharing no code with it: its own field readers, tables,
// texts and formatting, 64-bit integers reduced modulo 2^32 where the rules
// wrap. The fuzz targets compare the library with it call by call.
#ifndef VETRO_FUZZ_REFERENCE_MODEL_H
#define VETRO_FUZZ_REFERENCE_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

inline constexpr std::size_t record_size = 1033;

// One report: the code, the format handed to the printer and its %d values.
struct report {
    std::int32_t code;
    std::string format;
    std::vector<std::int32_t> args;
    bool operator==(const report &) const = default;
};

// Every failure the rules find in a record, in the order a pass meets them.
std::vector<report> failures_of(const unsigned char *record);

// The text a printf of the report gives.
std::string text_of(const report &r);

// A module's text as the library copies it: at most 1023 characters, and
// nothing for a null text.
std::string copied_text(const char *text);

// The library's process-wide state as the exports change it.
class library {
public:
    enum class printer { unset, buffer, host };

    // What a call produced.
    struct answer {
        std::int32_t result;
        std::vector<report> host_reports;  // handed to the host printer
    };

    answer all_cross_check(const unsigned char *record);
    answer cross_check_parts(const unsigned char *record);  // vetroCrossCheck on the record's parts
    answer first(bool host_printer, const unsigned char *record);
    answer next(const unsigned char *record);

    // What full validation does once every module asked has accepted.
    answer after_modules_accept(const unsigned char *record) { return all_cross_check(record); }
    // A module refused: its text, when it has a text entry, replaces the buffer.
    void module_refused(const char *text, bool has_text_entry) {
        if (has_text_entry) buffer_ = copied_text(text);
    }

    const std::string &buffer() const { return buffer_; }
    printer printer_in_use() const { return printer_; }
    std::int64_t reported() const { return reported_; }

private:
    answer pass(const unsigned char *record);
    void deliver(const report &r, answer &a);

    printer printer_ = printer::unset;
    std::int64_t reported_ = 0;
    std::string buffer_;
};

}  // namespace reference

#endif
