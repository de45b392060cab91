/*
 * Draws read progress by rewriting one line after a carriage return, never sending a newline.
 * start() opens an input, show() can be called at any pace since the clock decides which calls
 * draw, and finish() blanks the line. They share width_, the length of the text on screen, where 0
 * means there is nothing to wipe.
 */
#include "progress_line.h"

#include <chrono>

#ifdef _WIN32
#include <io.h>
#define vetro_isatty _isatty
#define vetro_fileno _fileno
#else
#include <unistd.h>
#define vetro_isatty isatty
#define vetro_fileno fileno
#endif

namespace vetro_check {

bool is_terminal(std::FILE *stream) { return vetro_isatty(vetro_fileno(stream)) != 0; }

progress_line::progress_line(std::FILE *stream, bool enabled, std::function<double()> clock)
    : stream_(stream), enabled_(enabled), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

void progress_line::start(const std::string &what) {
    finish();
    what_ = what;
    started_ = clock_();
    // -1 stands for nothing drawn yet, so the first line of an input waits for the delay alone,
    // not the interval.
    drawn_at_ = -1;
}

void progress_line::show(std::uint64_t done, std::uint64_t total) {
    if (!enabled_) return;
    const double now = clock_();
    if (now - started_ < delay_seconds || (drawn_at_ >= 0 && now - drawn_at_ < interval_seconds)) return;
    drawn_at_ = now;
    std::string text = "vetro-check: reading " + what_ + ": " + std::to_string(done >> 20) + " MiB";
    if (total > 0) {
        // Multiplying first is finer but would overflow for a huge count, which divides total
        // instead: 300 of 1200 gives 30000 / 1200 = 25.
        const std::uint64_t percent = done >= total ? 100 : done < (~std::uint64_t{0} / 100) ? done * 100 / total
                                                                                               : done / (total / 100);
        text += " of " + std::to_string(total >> 20) + " MiB (" + std::to_string(percent) + " %)";
    }
    const std::size_t shown = text.size();
    // Spaces cover the tail of a longer earlier line; width_ then takes the length without them.
    if (text.size() < width_) text.append(width_ - text.size(), ' ');
    width_ = shown;
    std::fprintf(stream_, "\r%s", text.c_str());
    std::fflush(stream_);
}

void progress_line::finish() {
    if (!enabled_ || width_ == 0) return;
    std::fprintf(stream_, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stream_);
    width_ = 0;
}

}  // namespace vetro_check
