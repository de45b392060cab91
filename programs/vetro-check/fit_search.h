// The searches behind --fit: the library as an oracle over changed copies of
// the job, bisection over its verdict, and the checks that tell whether the
// verdict grows steadily enough for bisection to be true.
#ifndef VETRO_CHECK_FIT_SEARCH_H
#define VETRO_CHECK_FIT_SEARCH_H

#include <cstdint>
#include <optional>
#include <string>

#include "fit_answer.h"
#include "library_entries.h"
#include "margin_model.h"
#include "vetro.h"

namespace vetro_check {

struct verdict {
    bool rate_rule = false;      // C001 or C004
    bool c001 = false;
    bool c004 = false;
    bool type_rule = false;      // C000, C002, C003 or C005
    std::string module_refusal;  // full validation: the text of the encoder module that refused
};

// The library's verdicts, each one whole: at most four reports a walk.
class oracle {
public:
    oracle(const library_entries &lib, bool full) : lib_(lib), full_(full) {}

    // The cross-check's failure walk. False when the library is faulty.
    bool walk(const mpeg_all_settings &record, verdict &v);
    // The check in use: the walk, or full validation, modules first.
    bool judge(const mpeg_all_settings &record, verdict &v);
    // The check in use reports neither C001 nor C004, nor a module's refusal.
    bool passes(const mpeg_all_settings &record);
    bool c001_passes(const mpeg_all_settings &record);
    bool rate_rules_pass(const mpeg_all_settings &record);

    bool full() const { return full_; }
    bool faulty() const { return faulty_; }

private:
    const library_entries &lib_;
    bool full_;
    bool faulty_ = false;
};

mpeg_all_settings with_mux_rate(mpeg_all_settings r, std::int64_t units);
// Written to the field rate_mode selects.
mpeg_all_settings with_video_rate(mpeg_all_settings r, std::int64_t bit_s);

// The largest x in [low, high] for which passes(x) holds, given that it
// holds from low up to some point and nowhere above; low - 1 when it fails
// at low.
template <typename Passes>
std::int64_t last_passing(std::int64_t low, std::int64_t high, Passes passes) {
    if (!passes(low)) return low - 1;
    while (low < high) {  // passes(low)
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (passes(middle)) low = middle;
        else high = middle - 1;
    }
    return low;
}

// Where a bisection's answer is checked: the ends of the range, the answer
// and the values beside it, and steps of powers of two from each.
template <typename Visit>
void probe_points(std::int64_t low, std::int64_t high, std::int64_t answer, Visit visit) {
    for (std::int64_t step = 1; step <= (std::int64_t{1} << 32); step *= 2)
        for (const std::int64_t p : {low + step - 1, high - step + 1, answer + step, answer + 1 - step})
            if (p >= low && p <= high && visit(p)) return;
}

// A value in [low, high] whose verdict contradicts `answer`: one that
// passes above it or fails at or below it (`passes_up_to`), or the reverse.
template <typename Passes>
std::optional<std::int64_t> unsteady_at(std::int64_t low, std::int64_t high, std::int64_t answer, bool passes_up_to,
                                        Passes passes) {
    std::optional<std::int64_t> witness;
    probe_points(low, high, answer, [&](std::int64_t p) {
        const bool expected = passes_up_to ? p <= answer : p >= answer;
        if (passes(p) != expected) witness = p;
        return witness.has_value();
    });
    return witness;
}

// The mux rate the rules need.
struct rule_need {
    std::int64_t units = 0;                // the smallest from 1 up without C001 and C004
    bool c004_stepped = false;             // C004 applies at the rate C001 needs
    std::optional<std::int64_t> unsteady;  // a rate whose verdict contradicts it
};

// With `probe`, the answer is checked over the whole range too.
rule_need need_of(oracle &ask, const mpeg_all_settings &record, bool probe);

// What a real multiplex of every stream of the job needs, units: the
// recommended rate with the extra streams where the format's multiplexers
// were measured; for the generic layouts, whose rows the rules' need
// carried, the rules' need of the job with the extra audio counted as
// video. `need` is the job's own.
std::int32_t every_stream_rate(oracle &ask, const mpeg_all_settings &job, std::int64_t need,
                               const extra_streams &streams);

// Whether the modules accept `units` alone near it, for the job with the
// least video: it passes there and not one unit either side.
bool fixed_rate(oracle &ask, const mpeg_all_settings &job, std::int32_t units);

// "3528 units (1411200 bit/s)".
std::string units_text(std::int64_t units);

// The --duration and --disc answers, after the others.
void answer_disc(oracle &ask, const mpeg_all_settings &job, const fit_question &question, const rule_need &need,
                 fit_answer &answer);

// The answers' video rates, the lowest the check takes and the highest
// that keeps video and audio inside 32 bits.
std::int64_t lowest_video_rate(const oracle &ask);
std::int64_t highest_video_rate(const mpeg_all_settings &job);

}  // namespace vetro_check

#endif
