// A progress line on standard error while a long input is read: shown only
// on a terminal, from a second into the input on, and wiped when it ends.
#ifndef VETRO_CHECK_PROGRESS_LINE_H
#define VETRO_CHECK_PROGRESS_LINE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace vetro_check {

// Whether `stream` is a terminal.
bool is_terminal(std::FILE *stream);

class progress_line {
public:
    // `clock` gives seconds; the steady clock unless a test gives another.
    progress_line(std::FILE *stream, bool enabled, std::function<double()> clock = {});
    // A new input: the second counts from now.
    void start(const std::string &what);
    void show(std::uint64_t done, std::uint64_t total);
    // Wipes the line, if one was drawn.
    void finish();

    static constexpr double delay_seconds = 1.0, interval_seconds = 0.2;

private:
    std::FILE *stream_;
    bool enabled_;
    std::function<double()> clock_;
    std::string what_;
    double started_ = 0, drawn_at_ = -1;
    std::size_t width_ = 0;
};

}  // namespace vetro_check

#endif
