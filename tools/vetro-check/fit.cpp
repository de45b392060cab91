/*
 * Works out which mux, video and audio rates a job can use by asking the library's own failure
 * rules instead of restating them. Each question is a changed copy of the job put through a whole
 * failure walk, whose tags gather in one list shared by the file, so walks must not overlap.
 * Binary searches over those verdicts give the smallest mux rate and the largest video rate, and a
 * plain loop tries each audio rate. The numbers then become advice in words, or JSON.
 */
#include "fit.h"

#include <cstdarg>
#include <cstring>

#include "job_report.h"

namespace vetro_check {
namespace {

// The tags of the failures a walk reported.
std::vector<std::string> heard_tags;

int tag_printer(const char *format, ...) {
    // The tag is cut from the format string itself and the arguments are ignored. A shorter format
    // is kept whole, so nothing is read past its end.
    heard_tags.emplace_back(format, std::strlen(format) >= 4 ? 4 : std::strlen(format));
    return 0;
}

err_printer tag_resolver(const char *name) { return std::strcmp(name, "err_printf") == 0 ? tag_printer : nullptr; }

struct verdict {
    bool rate_rule = false;  // C001 or C004
    bool type_rule = false;  // C000, C002, C003 or C005
};

// The library's whole failure walk over `record`, at most four reports.
class oracle {
public:
    explicit oracle(const library_entries &lib) : lib_(lib) {}

    // False means the walk did not stop within the limit; `v` then still holds the previous
    // verdict. After true, `heard_tags` keeps this record's tags until the next call, and callers
    // read them there.
    bool judge(const mpeg_all_settings &record, verdict &v) {
        heard_tags.clear();
        int reports = 0;
        for (std::int32_t r = lib_.first(tag_resolver, &record); r != 0; r = lib_.next(&record)) {
            if (++reports > max_failures) {
                faulty_ = true;
                return false;
            }
        }
        v = {};
        // A tag that is neither of these two, even an unknown one, counts as a type rule.
        for (const std::string &tag : heard_tags) {
            if (tag == "C001" || tag == "C004") v.rate_rule = true;
            else v.type_rule = true;
        }
        return true;
    }
    // Stays true once set, so one check after many walks covers them all.
    bool faulty() const { return faulty_; }

private:
    const library_entries &lib_;
    bool faulty_ = false;
};

mpeg_all_settings with_mux_rate(mpeg_all_settings r, std::int32_t units) {
    r.mux.user_mux_rate = units;
    return r;
}

// The rate mode decides which of the two fields gets the rate; the other keeps the job's value.
mpeg_all_settings with_video_rate(mpeg_all_settings r, std::int64_t bit_s) {
    if (r.video.rate_mode == VETRO_RATE_MODE_BIT_RATE) r.video.bit_rate = static_cast<double>(bit_s);
    else r.video.alt_bit_rate = static_cast<double>(bit_s);
    return r;
}

// The smallest x in [low, high] for which passes(x) is true, given that it
// is true at high and, once true, stays true; low - 1 would be the answer
// if it were true below low.
template <typename Passes>
std::int64_t first_passing(std::int64_t low, std::int64_t high, Passes passes) {
    // `high` itself is never tested: if nothing passes, it is returned all the same. With 1 to 8
    // and 6 the first to pass: 4 fails, 6 passes, 5 fails, and 6 is returned.
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (passes(middle)) high = middle;
        else low = middle + 1;
    }
    return low;
}

constexpr std::int32_t layer_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

// The audio rate the cross-check counts for the job, as the library counts
// it: 32-bit, wrapping.
std::int32_t audio_rate_of(const mpeg_all_settings &r) {
    // A sum of 2147483648 becomes -2147483648 here.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(audio_rate_counted(r)));
}

struct format_margin {
    std::int32_t mux_type;
    const char *name;
    std::int64_t numerator, denominator;  // the factor real multiplexers need
    std::int32_t ceiling;                 // the format's standard mux rate, units
    const char *why;
};

// Measured by muxing real streams and reading the output back.
constexpr format_margin margins[] = {
    {VETRO_MUX_VCD, "VCD", 10125, 10000, 3528,
     "about 1.2 % more than the rule counts (a VCD sector takes 2352 bytes of the disc, the rule counts 2324-byte packs)"},
    {VETRO_MUX_SVCD, "SVCD", 1007, 1000, 6972,
     "about 0.7 % more than the rule counts (padding that aligns the sequence headers)"},
    {VETRO_MUX_DVD, "DVD", 1007, 1000, 25200,
     "about 0.7 % more than the rule counts (a navigation pack for each group of pictures)"},
};

const format_margin *margin_of(std::int32_t mux_type) {
    for (const format_margin &m : margins)
        if (m.mux_type == mux_type) return &m;
    // Null means the format has no known margin, and the recommended rate stays the needed one.
    return nullptr;
}

std::string units_text(std::int64_t units) {
    return std::to_string(units) + (units == 1 ? " unit (" : " units (") + std::to_string(units * VETRO_MUX_RATE_UNIT_BITS) + " bit/s)";
}

}  // namespace

bool compute_fit(const library_entries &lib, const mpeg_all_settings &job, fit_answer &answer, std::string &error) {
    oracle ask(lib);
    verdict v;
    // A walk that runs too long counts as not passing here; `faulty()` tells the two apart at the
    // end.
    const auto rate_rule_passes = [&](const mpeg_all_settings &r) { return ask.judge(r, v) && !v.rate_rule; };
    const auto c001_passes = [&](const mpeg_all_settings &r) {
        if (!ask.judge(r, v)) return false;
        for (const std::string &tag : heard_tags)
            if (tag == "C001") return false;
        return true;
    };

    if (!ask.judge(job, v)) return error = too_many_failures, false;
    answer = {};
    answer.type_rules_fail = v.type_rule;
    bool c004_at_own_rate = false;
    // Must run before the next walk, which clears the job's tags.
    for (const std::string &tag : heard_tags) c004_at_own_rate = c004_at_own_rate || tag == "C004";

    // The mux rate: C001 fails below the rate the layout needs and nowhere
    // above it; C004 applies at the SVCD rate alone, so step over it.
    std::int64_t needed = first_passing(1, INT32_MAX, [&](std::int64_t u) {
        // Only C001 is searched for: C004 fails at a single rate, and that gap would break the
        // search's rule that what passes once passes from there on.
        return c001_passes(with_mux_rate(job, static_cast<std::int32_t>(u)));
    });
    bool c004_at_needed = false;
    // C001 already passes at this rate, so a rate rule that still fails is C004, and one unit more
    // leaves it: 6972 becomes 6973.
    if (!rate_rule_passes(with_mux_rate(job, static_cast<std::int32_t>(needed)))) {
        c004_at_needed = true;
        ++needed;
    }
    answer.needed_mux_rate = static_cast<std::int32_t>(needed);
    const format_margin *margin = margin_of(job.mux.mux_type);
    std::int64_t recommended = needed;
    // Rounded up, in 64 bits: a VCD that needs 3484 units gets 3527.55, so 3528.
    if (margin != nullptr) recommended = (needed * margin->numerator + margin->denominator - 1) / margin->denominator;
    if (recommended > INT32_MAX) recommended = INT32_MAX;
    answer.recommended_mux_rate = static_cast<std::int32_t>(recommended);

    // The most video at the job's own mux rate, where video and audio stay
    // inside 32 bits.
    const std::int32_t audio = audio_rate_of(job);
    // A negative, wrapped audio rate takes nothing off. With 224000 bit/s of audio the top is
    // 2147259647.
    const std::int64_t top = INT32_MAX - (audio > 0 ? audio : 0);
    const auto video_passes = [&](std::int64_t bit_s) { return rate_rule_passes(with_video_rate(job, bit_s)); };
    if (video_passes(0)) {
        // The search runs on the opposite question, the first rate that fails, and needs `top` to
        // fail. Where `top` passes, `top + 1` stands in, so that the subtraction below gives `top`
        // itself.
        const std::int64_t first_failing = video_passes(top) ? top + 1 : first_passing(0, top, [&](std::int64_t bit_s) {
            return !video_passes(bit_s);
        });
        answer.max_video_rate = static_cast<std::int32_t>(first_failing - 1);
    }

    // Every rate of the job's audio table.
    mpeg_all_settings trial = job;
    if (job.audio.audio_type >= VETRO_AUDIO_MPEG_LAYER1 && job.audio.audio_type <= VETRO_AUDIO_MPEG_LAYER3) {
        // Index 0 is left out: in MPEG audio it means free format, not a rate. The AC-3 table
        // below starts at 0.
        for (std::int32_t index = 1; index < VETRO_MPEG_AUDIO_RATE_COUNT; ++index) {
            trial.audio.bitrate_index = index;
            if (rate_rule_passes(trial)) answer.audio_rates_that_fit.push_back(layer_kbit[job.audio.audio_type - 1][index]);
        }
    } else if (job.audio.audio_type == VETRO_AUDIO_AC3) {
        for (std::int32_t index = 0; index < VETRO_AC3_RATE_COUNT; ++index) {
            trial.audio.ac3_rate_index = index;
            if (rate_rule_passes(trial)) answer.audio_rates_that_fit.push_back(ac3_kbit[index]);
        }
    }
    // A walk cut short above looked like a rate that does not fit, so the results cannot be used,
    // though `answer` is already partly filled.
    if (ask.faulty()) return error = too_many_failures, false;

    // The answers in words.
    auto &say = answer.advice;
    say.push_back("needed mux rate: " + units_text(needed));
    if (c004_at_needed || c004_at_own_rate)
        say.push_back("C004 applies at 6972 units: there, only a lower combined rate (the max video rate below) or "
                      "unaligned sequence headers avoid it");
    if (margin != nullptr)
        say.push_back("recommended mux rate: " + units_text(recommended) + ", for a real " + margin->name +
                      " multiplex needs " + margin->why);
    else
        say.push_back("recommended mux rate: the same; generic MPEG layouts need no more than the rule counts");
    const std::int32_t own = job.mux.user_mux_rate;
    // With 3484 needed and 3528 recommended, a VCD job at 3500 units gets this line.
    if (margin != nullptr && own >= needed && own < recommended)
        say.push_back(std::string("accepted by the rules, but a real ") + margin->name + " multiplex needs " +
                      margin->why + ": " + units_text(own) + " is below the recommended rate");
    // A VCD job that needs 3485 units is recommended 3529, one above the ceiling.
    if (margin != nullptr && recommended > margin->ceiling)
        say.push_back(std::string("no ") + margin->name + " mux rate carries this job: the format's ceiling is " +
                      units_text(margin->ceiling) + "; see the max video rate");
    // Tests whether there is a value, not its size: a maximum of 0 is still printed as a rate.
    say.push_back(answer.max_video_rate
                      ? "max video rate: " + std::to_string(*answer.max_video_rate) + " bit/s at " +
                            units_text(own)
                      : "max video rate: none; even 0 bit/s of video does not fit " + units_text(own));
    // Other audio types have no table to try, so they get no line instead of "none".
    if (job.audio.audio_type == VETRO_AUDIO_AC3 ||
        (job.audio.audio_type >= VETRO_AUDIO_MPEG_LAYER1 && job.audio.audio_type <= VETRO_AUDIO_MPEG_LAYER3)) {
        std::string list;
        for (const std::int32_t kbit : answer.audio_rates_that_fit) list += (list.empty() ? "" : ", ") + std::to_string(kbit);
        say.push_back("audio rates that fit: " + (list.empty() ? std::string("none") : list + " kbit/s"));
    }
    if (answer.type_rules_fail) say.push_back("a type rule fails (C000, C002, C003 or C005): no rate fixes it");
    return true;
}

std::string fit_json(const fit_answer &a) {
    std::string rates;
    for (const std::int32_t kbit : a.audio_rates_that_fit) rates += (rates.empty() ? "" : ", ") + std::to_string(kbit);
    // The mux rate is widened before it is multiplied, as the product may not fit in 32 bits. A
    // missing video rate is written as null, which keeps it apart from 0.
    return "{\"needed_mux_rate\": " + std::to_string(a.needed_mux_rate) + ", \"needed_mux_rate_bit_s\": " +
           std::to_string(std::int64_t{a.needed_mux_rate} * VETRO_MUX_RATE_UNIT_BITS) + ", \"recommended_mux_rate\": " +
           std::to_string(a.recommended_mux_rate) + ", \"max_video_rate\": " +
           (a.max_video_rate ? std::to_string(*a.max_video_rate) : std::string("null")) +
           ", \"audio_rates_that_fit\": [" + rates + "], \"type_rules_fail\": " +
           (a.type_rules_fail ? "true" : "false") + "}";
}

}  // namespace vetro_check
