#include "fit.h"

#include "fit_search.h"
#include "job_report.h"

namespace vetro_check {
namespace {

constexpr std::int32_t layer_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

bool table_audio(std::int32_t audio_type) {
    return audio_type == VETRO_AUDIO_AC3 ||
           (audio_type >= VETRO_AUDIO_MPEG_LAYER1 && audio_type <= VETRO_AUDIO_MPEG_LAYER3);
}

std::string unsteady_text(const char *what, const std::string &answer, const std::string &witness) {
    return std::string("none: the verdict does not grow steadily with the ") + what + " (" + answer + ", " + witness +
           ")";
}

// The mux rate answers: the rules' need and, in full validation, what the
// modules accept.
void answer_mux_rate(oracle &ask, const mpeg_all_settings &job, const rule_need &need, const format_margin *margin,
                     fit_answer &answer) {
    auto &say = answer.advice;
    if (need.unsteady) {
        answer.not_steady.emplace_back("needed_mux_rate");
        const bool passes = ask.c001_passes(with_mux_rate(job, *need.unsteady));
        say.push_back("needed mux rate: " + unsteady_text("mux rate", units_text(need.units) + " found",
                                                          units_text(*need.unsteady) + (passes ? " pass" : " fail")));
        return;
    }
    verdict at_need;
    ask.judge(with_mux_rate(job, need.units), at_need);
    if (!ask.full() || at_need.module_refusal.empty()) {
        answer.needed_mux_rate = static_cast<std::int32_t>(need.units);
        say.push_back("needed mux rate: " + units_text(need.units));
        return;
    }
    // A module refuses the rules' need: a format may fix its rate.
    if (margin != nullptr && margin->ceiling > 0 && fixed_rate(ask, job, margin->ceiling)) {
        answer.mux_rate_fixed = true;
        const std::string fixed = "fixed at " + units_text(margin->ceiling) + ": the modules accept no other " +
                                  margin->name + " mux rate";
        verdict there;
        ask.judge(with_mux_rate(job, margin->ceiling), there);
        if (need.units <= margin->ceiling && there.module_refusal.empty() && !there.rate_rule) {
            answer.needed_mux_rate = margin->ceiling;
            say.push_back("needed mux rate: " + fixed + ", and this job fits it");
        } else {
            say.push_back("needed mux rate: none; " + fixed + ", and " +
                          (need.units > margin->ceiling ? "this job needs more (see the max video rate)"
                                                        : "there: " + there.module_refusal));
        }
        return;
    }
    say.push_back("needed mux rate: none the modules accept; at " + units_text(need.units) + ": " +
                  at_need.module_refusal);
}

void answer_video_rate(oracle &ask, const mpeg_all_settings &job, fit_answer &answer) {
    // From the lowest rate the check takes (the video encoder needs some
    // video) to where video and audio stay inside 32 bits.
    const std::int64_t low = lowest_video_rate(ask);
    const std::int64_t top = highest_video_rate(job);
    const auto passes = [&](std::int64_t bit_s) { return ask.passes(with_video_rate(job, bit_s)); };
    const std::int64_t last = last_passing(low, top, passes);
    const auto witness = unsteady_at(low, top, last, true, passes);
    const std::string own = units_text(job.mux.user_mux_rate);
    if (witness) {
        answer.not_steady.emplace_back("max_video_rate");
        answer.advice.push_back(
            "max video rate: " +
            unsteady_text("video rate",
                          last >= low ? std::to_string(last) + " bit/s passes" : std::to_string(low) + " bit/s fails",
                          std::to_string(*witness) + " bit/s " + (passes(*witness) ? "passes" : "fails")));
        return;
    }
    if (last >= low) {
        answer.max_video_rate = static_cast<std::int32_t>(last);
        answer.advice.push_back("max video rate: " + std::to_string(last) + " bit/s at " + own + ", the rules' " +
                                (ask.full() ? "and the modules' " : "") + "maximum there");
        return;
    }
    verdict at_low;
    ask.judge(with_video_rate(job, low), at_low);
    answer.advice.push_back("max video rate: none; even " + std::to_string(low) + " bit/s of video does not fit " +
                            own + (at_low.module_refusal.empty() ? "" : ": " + at_low.module_refusal));
}

// Where a real multiplex of the job runs: its own mux rate, but not above
// the format's ceiling.
std::int64_t real_cap(const mpeg_all_settings &job, const format_margin *margin) {
    const std::int64_t own = job.mux.user_mux_rate;
    if (margin != nullptr && margin->ceiling > 0 && (own <= 0 || own > margin->ceiling)) return margin->ceiling;
    return own;
}

void answer_real_video_rate(oracle &ask, const mpeg_all_settings &job, const format_margin *margin,
                            const extra_streams &streams, fit_answer &answer) {
    const std::int64_t cap = real_cap(job, margin);
    const std::string head = "most video a real multiplex carries: ";
    if (margin == nullptr || cap <= 0) {
        answer.advice.push_back(head + "not known; " +
                                (margin == nullptr ? "no multiplexer's margin is known for this mux type"
                                                   : "the job has no mux rate (" + units_text(cap) + ")"));
        return;
    }
    answer.real_cap_units = cap;
    const bool own = cap == job.mux.user_mux_rate;
    const std::string where = units_text(cap) + (own ? ", the job's mux rate" : ", the format's ceiling");
    const auto carried = [&](std::int64_t bit_s) {
        const mpeg_all_settings at = with_mux_rate(with_video_rate(job, bit_s), cap);
        if (!ask.passes(at)) return false;
        const rule_need need = need_of(ask, at, false);
        return !need.unsteady && every_stream_rate(ask, at, need.units, streams) <= cap;
    };
    const std::int64_t low = lowest_video_rate(ask), top = highest_video_rate(job);
    const std::int64_t last = last_passing(low, top, carried);
    if (const auto witness = unsteady_at(low, top, last, true, carried)) {
        answer.not_steady.emplace_back("real_max_video_rate");
        answer.advice.push_back(head + unsteady_text("video rate", std::to_string(last) + " bit/s found",
                                                     std::to_string(*witness) + " bit/s " +
                                                         (carried(*witness) ? "carried" : "not carried")));
        return;
    }
    if (last < low) {
        answer.advice.push_back(head + "none; even " + std::to_string(low) + " bit/s of video with " +
                                streams_text(job, streams) + " needs more than " + where);
        return;
    }
    answer.real_max_video_rate = static_cast<std::int32_t>(last);
    answer.advice.push_back(head + std::to_string(last) + " bit/s within " + where + ", counting " +
                            streams_text(job, streams) + " by the measured costs");
}

void answer_audio_rates(oracle &ask, const mpeg_all_settings &job, fit_answer &answer) {
    const std::int32_t type = job.audio.audio_type;
    if (!table_audio(type)) return;
    mpeg_all_settings trial = job;
    if (type == VETRO_AUDIO_AC3) {
        for (std::int32_t index = 0; index < VETRO_AC3_RATE_COUNT; ++index) {
            trial.audio.ac3_rate_index = index;
            if (ask.passes(trial)) answer.audio_rates_that_fit.push_back(ac3_kbit[index]);
        }
    } else {
        for (std::int32_t index = 1; index < VETRO_MPEG_AUDIO_RATE_COUNT; ++index) {
            trial.audio.bitrate_index = index;
            if (ask.passes(trial)) answer.audio_rates_that_fit.push_back(layer_kbit[type - 1][index]);
        }
    }
    std::string list;
    for (const std::int32_t kbit : answer.audio_rates_that_fit) list += (list.empty() ? "" : ", ") + std::to_string(kbit);
    answer.advice.push_back("audio rates that fit: " + (list.empty() ? std::string("none") : list + " kbit/s"));
}

}  // namespace

bool compute_fit(const library_entries &lib, const mpeg_all_settings &job, const fit_question &question,
                 fit_answer &answer, std::string &error) {
    oracle ask(lib, question.full);
    verdict own;
    if (!ask.walk(job, own)) return error = too_many_failures, false;
    answer = {};
    answer.streams = question.streams;
    answer.type_rules_fail = own.type_rule;
    auto &say = answer.advice;

    const format_margin *margin = margin_of(job.mux.mux_type);
    const rule_need need = need_of(ask, job, true);
    answer_mux_rate(ask, job, need, margin, answer);
    if (need.c004_stepped || own.c004)
        say.push_back("C004 applies at 6972 units: there, only a lower combined rate (the max video rate below) or "
                      "unaligned sequence headers avoid it");
    if (!need.unsteady) {
        const bool extra = !question.streams.audio.empty();
        const std::int32_t recommended = every_stream_rate(ask, job, need.units, question.streams);
        answer.recommended_mux_rate = recommended;
        const std::string spends = margin != nullptr ? margin_text(*margin, need.units, recommended) : "";
        if (margin != nullptr && extra)
            say.push_back("recommended mux rate: " + units_text(recommended) + ", for a real " + margin->name +
                          " multiplex of " + streams_text(job, question.streams) + " needs " +
                          (measured_costs(*margin)
                               ? "that by each stream's measured cost (" + std::string(margin->why) + ")"
                               : std::string("what the rules count for them all, the further audio as video (its "
                                             "multiplexers were carried by the rules' own count)")) +
                          "; the rules count the first audio stream alone");
        else if (margin != nullptr)
            say.push_back("recommended mux rate: " + units_text(recommended) + ", for a real " + margin->name +
                          " multiplex of this job needs " + spends);
        else
            say.push_back("recommended mux rate: the same; no multiplexer's margin is known for this mux type");
        const std::int32_t rate = job.mux.user_mux_rate;
        if (margin != nullptr && rate >= need.units && rate < recommended)
            say.push_back(std::string("accepted by the rules, but a real ") + margin->name + " multiplex of " +
                          (extra ? "every stream needs more" : "this job needs " + spends) + ": " + units_text(rate) +
                          " is below the recommended rate");
        if (margin != nullptr && margin->ceiling > 0 && recommended > margin->ceiling)
            say.push_back(std::string("no ") + margin->name + " mux rate carries this job: the format's ceiling is " +
                          units_text(margin->ceiling) + "; see the most video a real multiplex carries");
    }
    answer_video_rate(ask, job, answer);
    if (question.real_multiplex) answer_real_video_rate(ask, job, margin, question.streams, answer);
    answer_audio_rates(ask, job, answer);
    if (answer.type_rules_fail) say.push_back("a type rule fails (C000, C002, C003 or C005): no rate fixes it");
    if (question.duration_us || question.disc) answer_disc(ask, job, question, need, answer);
    if (ask.faulty()) return error = too_many_failures, false;
    return true;
}

namespace {

std::string json_integer(const std::optional<std::int64_t> &value) {
    return value ? std::to_string(*value) : std::string("null");
}

std::string json_list(const std::vector<std::string> &items) {
    std::string list;
    for (const std::string &item : items) list += (list.empty() ? "" : ", ") + item;
    return "[" + list + "]";
}

std::string stream_json(const stream_answer &s) {
    return "{\"kind\": " + json_string(stream_kind_name(s.kind)) + ", \"pace_mux_rate\": " +
           std::to_string(s.pace_units) + ", \"pace_bit_s\": " + std::to_string(s.pace_units * VETRO_MUX_RATE_UNIT_BITS) +
           ", \"bytes\": " + std::to_string(s.bytes) + ", \"sectors\": " + std::to_string(s.sectors) +
           ", \"sector_bytes\": " + std::to_string(s.sector_bytes) + "}";
}

std::string disc_json(const disc_answer &d) {
    const disc_room &room = d.room;
    const auto left_bytes = d.left_sectors ? std::optional<std::int64_t>(*d.left_sectors * room.sector_bytes)
                                           : std::nullopt;
    const auto longest_ms = d.longest_duration_us ? std::optional<std::int64_t>(*d.longest_duration_us / 1000)
                                                  : std::nullopt;
    return "{\"sector_bytes\": " + std::to_string(room.sector_bytes) + ", \"capacity_sectors\": " +
           std::to_string(room.capacity_sectors) + ", \"reserve_sectors\": " + std::to_string(room.reserve_sectors) +
           ", \"available_sectors\": " + std::to_string(room.available_sectors) + ", \"available_bytes\": " +
           std::to_string(room.available_sectors * room.sector_bytes) + ", \"fits\": " +
           (d.fits ? (*d.fits ? "true" : "false") : "null") + ", \"left_sectors\": " + json_integer(d.left_sectors) +
           ", \"left_bytes\": " + json_integer(left_bytes) + ", \"longest_duration_ms\": " +
           json_integer(longest_ms) + ", \"most_video_rate\": " + json_integer(d.most_video_rate) + "}";
}

}  // namespace

std::string fit_json(const fit_answer &a) {
    std::vector<std::string> rates, not_steady;
    for (const std::int32_t kbit : a.audio_rates_that_fit) rates.push_back(std::to_string(kbit));
    for (const std::string &name : a.not_steady) not_steady.push_back(json_string(name));
    const auto needed = a.needed_mux_rate ? std::optional<std::int64_t>(*a.needed_mux_rate) : std::nullopt;
    const auto needed_bit_s = needed ? std::optional<std::int64_t>(*needed * VETRO_MUX_RATE_UNIT_BITS) : std::nullopt;
    const auto recommended = a.recommended_mux_rate ? std::optional<std::int64_t>(*a.recommended_mux_rate)
                                                    : std::nullopt;
    const auto max_video = a.max_video_rate ? std::optional<std::int64_t>(*a.max_video_rate) : std::nullopt;
    const auto real_video = a.real_max_video_rate ? std::optional<std::int64_t>(*a.real_max_video_rate) : std::nullopt;
    const auto real_units = a.real_cap_units > 0 ? std::optional<std::int64_t>(a.real_cap_units) : std::nullopt;
    std::string json = "{\"needed_mux_rate\": " + json_integer(needed) + ", \"needed_mux_rate_bit_s\": " +
                       json_integer(needed_bit_s) + ", \"mux_rate_fixed\": " + (a.mux_rate_fixed ? "true" : "false") +
                       ", \"recommended_mux_rate\": " + json_integer(recommended) + ", \"max_video_rate\": " +
                       json_integer(max_video) + ", \"real_max_video_rate\": " + json_integer(real_video) +
                       ", \"real_max_video_mux_rate\": " + json_integer(real_units) +
                       ", \"audio_rates_that_fit\": " + json_list(rates) +
                       ", \"type_rules_fail\": " + (a.type_rules_fail ? "true" : "false") + ", \"not_steady\": " +
                       json_list(not_steady);
    json += ", \"streams\": " + extra_streams_json(a.streams);
    if (a.stream) json += ", \"stream\": " + stream_json(*a.stream);
    if (a.disc) json += ", \"disc\": " + disc_json(*a.disc);
    return json + "}";
}

}  // namespace vetro_check
