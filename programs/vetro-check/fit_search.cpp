/*
 * Asks the library for verdicts on changed copies of a job and searches for the mux rate where the
 * rate rules stop failing. A walk gathers the tags printed through a callback into one list shared
 * by the whole file, so two walks must not overlap. Under full validation judge asks the encoder
 * modules before it walks. need_of bisects over the walk's verdicts and asks again around its
 * answer; every_stream_rate reuses it with the extra audio counted as video.
 */
#include "fit_search.h"

#include "job_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vetro_check {
namespace {

// The tags of the failures a walk reported.
std::vector<std::string> heard_tags;

// Keeps the first four characters of the format string itself, where the tag is looked for; the
// arguments are not read.
int tag_printer(const char *format, ...) {
    heard_tags.emplace_back(format, std::strlen(format) >= 4 ? 4 : std::strlen(format));
    return 0;
}

err_printer tag_resolver(const char *name) { return std::strcmp(name, "err_printf") == 0 ? tag_printer : nullptr; }

}  // namespace

bool oracle::walk(const mpeg_all_settings &record, verdict &v) {
    heard_tags.clear();
    int reports = 0;
    for (std::int32_t r = lib_.first(tag_resolver, &record); r != 0; r = lib_.next(&record)) {
        // The limit ends a walk that might go on for ever. The oracle then stays faulty, and v
        // keeps what the caller passed in.
        if (++reports > max_failures) {
            faulty_ = true;
            return false;
        }
    }
    v = {};
    for (const std::string &tag : heard_tags) {
        v.c001 = v.c001 || tag == "C001";
        v.c004 = v.c004 || tag == "C004";
        v.type_rule = v.type_rule || (tag != "C001" && tag != "C004");
    }
    v.rate_rule = v.c001 || v.c004;
    return true;
}

bool oracle::judge(const mpeg_all_settings &record, verdict &v) {
    if (!full_) return walk(record, v);
    const std::int32_t result = lib_.settings(&record.video, &record.audio, &record.mux, record.sample_rate);
    if (result == 0) return walk(record, v);
    const char *text = lib_.last_err();
    // Copied before the cross-check runs, because last_err is asked again after it and the two
    // texts are compared.
    const std::string message = text == nullptr ? "" : text;
    // The cross-check's own refusal, when every module accepted: the
    // cross-check alone then answers the same, code and text. A module's
    // refusal differs from that, whatever its text looks like.
    const std::int32_t cross_check = lib_.all_cross_check(&record);
    const char *cross_check_text = lib_.last_err();
    if (cross_check == result && cross_check_text != nullptr && message == cross_check_text) return walk(record, v);
    v = {};
    // passes and fixed_rate tell a refusal by a non-empty text, so one without a message gets
    // words here.
    v.module_refusal = message.empty() ? "(no message)" : message;
    return true;
}

// A type rule failure alone still passes; a walk cut short does not.
bool oracle::passes(const mpeg_all_settings &record) {
    verdict v;
    return judge(record, v) && !v.rate_rule && v.module_refusal.empty();
}

bool oracle::c001_passes(const mpeg_all_settings &record) {
    verdict v;
    return walk(record, v) && !v.c001;
}

bool oracle::rate_rules_pass(const mpeg_all_settings &record) {
    verdict v;
    return walk(record, v) && !v.rate_rule;
}

std::string units_text(std::int64_t units) {
    return std::to_string(units) + (units == 1 ? " unit (" : " units (") + std::to_string(units * VETRO_MUX_RATE_UNIT_BITS) +
           " bit/s)";
}

mpeg_all_settings with_mux_rate(mpeg_all_settings r, std::int64_t units) {
    r.mux.user_mux_rate = static_cast<std::int32_t>(units);
    return r;
}

mpeg_all_settings with_video_rate(mpeg_all_settings r, std::int64_t bit_s) {
    if (r.video.rate_mode == VETRO_RATE_MODE_BIT_RATE) r.video.bit_rate = static_cast<double>(bit_s);
    else r.video.alt_bit_rate = static_cast<double>(bit_s);
    return r;
}

rule_need need_of(oracle &ask, const mpeg_all_settings &record, bool probe) {
    // C001 fails below the rate the layout needs and nowhere above it, from
    // 1 up (0 switches it off); C004 applies at the SVCD rate alone, so step
    // over it.
    const auto c001_at = [&](std::int64_t units) { return ask.c001_passes(with_mux_rate(record, units)); };
    rule_need need;
    // The test is turned round, since last_passing wants values that hold from the low end. If
    // C001 fails up to 3527, the need is 3528; if it passes at 1, the search gives 0 and the need
    // is 1.
    const std::int64_t last_failing = last_passing(1, INT32_MAX, [&](std::int64_t units) { return !c001_at(units); });
    need.units = last_failing < INT32_MAX ? last_failing + 1 : INT32_MAX;
    if (!c001_at(need.units)) need.unsteady = need.units;
    else if (need.units > 1 && c001_at(need.units - 1)) need.unsteady = need.units - 1;
    else if (probe) need.unsteady = unsteady_at(1, INT32_MAX, need.units, false, c001_at);
    if (need.unsteady || ask.rate_rules_pass(with_mux_rate(record, need.units))) return need;
    need.c004_stepped = true;
    // A single step must clear C004. If the next rate fails too, or there is none above, the
    // answer is marked unsteady.
    if (need.units == INT32_MAX || !ask.rate_rules_pass(with_mux_rate(record, need.units + 1)))
        need.unsteady = need.units;
    else ++need.units;
    return need;
}

std::int32_t every_stream_rate(oracle &ask, const mpeg_all_settings &job, std::int64_t need,
                               const extra_streams &streams) {
    const format_margin *margin = margin_of(job.mux.mux_type);
    if (margin == nullptr || streams.audio.empty() || measured_costs(*margin))
        return recommended_rate(job, need, margin, &streams);
    double video = video_rate_field(job);
    // Written as a negation so that NaN becomes 0 too; the cast below needs a value in range.
    if (!(video > 0.0 && video < 2147483648.0)) video = 0.0;
    std::int64_t folded = static_cast<std::int64_t>(video);
    for (const extra_audio &a : streams.audio) folded += a.bit_s;
    if (folded > highest_video_rate(job)) return INT32_MAX;
    const rule_need together = need_of(ask, with_video_rate(job, folded), false);
    return static_cast<std::int32_t>(std::max(need, together.units));
}

std::int64_t lowest_video_rate(const oracle &ask) { return ask.full() ? 1 : 0; }

std::int64_t highest_video_rate(const mpeg_all_settings &job) {
    const std::int32_t audio = audio_rate_wrapped(job);
    // An audio rate that wrapped to a negative number takes nothing off. With 224000 bit/s of
    // audio the limit is 2147259647.
    return INT32_MAX - (audio > 0 ? audio : 0);
}

bool fixed_rate(oracle &ask, const mpeg_all_settings &job, std::int32_t units) {
    const mpeg_all_settings least = with_video_rate(job, 1);
    // module_refusal is filled under full validation alone, so without it the answer is false.
    verdict below, above;
    return ask.passes(with_mux_rate(least, units)) && ask.judge(with_mux_rate(least, units - 1), below) &&
           !below.module_refusal.empty() && ask.judge(with_mux_rate(least, std::int64_t{units} + 1), above) &&
           !above.module_refusal.empty();
}

}  // namespace vetro_check
