/*
 * Answers what rates would make a job fit, by trying changed copies of it on an oracle built over
 * the library. compute_fit judges the job as it stands, finds the mux rate the rules need, and
 * hands that to the steps for the mux, video, audio and disc answers. Each step writes into one
 * shared fit_answer: a value where there is one, and a line of advice in words. The order matters,
 * because the disc step reads the real multiplex's video rate found before it. fit_json then
 * prints the finished answer and asks the library nothing.
 */
#include "fit.h"

#include "fit_search.h"
#include "job_report.h"

namespace vetro_check {
namespace {

// The row is the layer less one and the column is the record's bitrate_index, so
// answer_audio_rates can turn a passing index into kbit/s.
constexpr std::int32_t layer_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

// True for the types whose rate is an index into a table. For other types there is no list of
// rates to try, and answer_audio_rates gives no answer.
bool table_audio(std::int32_t audio_type) {
    return audio_type == VETRO_AUDIO_AC3 ||
           (audio_type >= VETRO_AUDIO_MPEG_LAYER1 && audio_type <= VETRO_AUDIO_MPEG_LAYER3);
}

// Explains a withheld answer by naming two rates: the one the search settled on, and the witness
// whose verdict does not agree with a single turning point.
std::string unsteady_text(const char *what, const std::string &answer, const std::string &witness) {
    return std::string("none: the verdict does not grow steadily with the ") + what + " (" + answer + ", " + witness +
           ")";
}

// The mux rate answers: the rules' need and, in full validation, what the
// modules accept.
void answer_mux_rate(oracle &ask, const mpeg_all_settings &job, const rule_need &need, const format_margin *margin,
                     fit_answer &answer) {
    auto &say = answer.advice;
    // With no steady turning point, a smallest rate would mislead, so needed_mux_rate stays empty
    // and its key goes into not_steady. compute_fit leaves out the recommended rate in this case
    // too.
    if (need.unsteady) {
        answer.not_steady.emplace_back("needed_mux_rate");
        // Asked again only for the message, which says whether the witness passes or fails.
        const bool passes = ask.c001_passes(with_mux_rate(job, *need.unsteady));
        say.push_back("needed mux rate: " + unsteady_text("mux rate", units_text(need.units) + " found",
                                                          units_text(*need.unsteady) + (passes ? " pass" : " fail")));
        return;
    }
    verdict at_need;
    ask.judge(with_mux_rate(job, need.units), at_need);
    // Outside full validation a module's refusal does not count, and the rules' need is the answer
    // as it stands.
    if (!ask.full() || at_need.module_refusal.empty()) {
        answer.needed_mux_rate = static_cast<std::int32_t>(need.units);
        say.push_back("needed mux rate: " + units_text(need.units));
        return;
    }
    // A module refuses the rules' need: a format may fix its rate.
    if (margin != nullptr && margin->ceiling > 0 && fixed_rate(ask, job, margin->ceiling)) {
        // Set even when the job turns out not to fit that one rate, since it describes the format
        // and not the job.
        answer.mux_rate_fixed = true;
        const std::string fixed = "fixed at " + units_text(margin->ceiling) + ": the modules accept no other " +
                                  margin->name + " mux rate";
        verdict there;
        // The job is judged afresh at the fixed rate, because the verdict above was for need.units
        // and may differ there.
        ask.judge(with_mux_rate(job, margin->ceiling), there);
        // The fixed rate is the answer only if it covers the rules' need, no module refuses it and
        // no rate rule fails there. With a need of 3000 units and a fixed 3528, the answer is
        // 3528, not 3000.
        if (need.units <= margin->ceiling && there.module_refusal.empty() && !there.rate_rule) {
            answer.needed_mux_rate = margin->ceiling;
            say.push_back("needed mux rate: " + fixed + ", and this job fits it");
        } else {
            // needed_mux_rate stays empty. The text gives the shortfall first, and the module's
            // refusal only when the need is within the ceiling.
            say.push_back("needed mux rate: none; " + fixed + ", and " +
                          (need.units > margin->ceiling ? "this job needs more (see the max video rate)"
                                                        : "there: " + there.module_refusal));
        }
        return;
    }
    say.push_back("needed mux rate: none the modules accept; at " + units_text(need.units) + ": " +
                  at_need.module_refusal);
}

// Searches video rates with the job's mux rate left as it is, so the answer holds for that mux
// rate alone.
void answer_video_rate(oracle &ask, const mpeg_all_settings &job, fit_answer &answer) {
    // From the lowest rate the check takes (the video encoder needs some
    // video) to where video and audio stay inside 32 bits.
    const std::int64_t low = lowest_video_rate(ask);
    const std::int64_t top = highest_video_rate(job);
    const auto passes = [&](std::int64_t bit_s) { return ask.passes(with_video_rate(job, bit_s)); };
    // A result below `low` means that even the lowest rate fails; the tests below rely on that.
    const std::int64_t last = last_passing(low, top, passes);
    // The search takes it that rates pass up to one point and fail beyond it. A witness shows that
    // this does not hold, and the maximum is then withheld.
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
    // Judged once more to get the module's own words, which the yes or no of the search does not
    // carry.
    verdict at_low;
    ask.judge(with_video_rate(job, low), at_low);
    answer.advice.push_back("max video rate: none; even " + std::to_string(low) + " bit/s of video does not fit " +
                            own + (at_low.module_refusal.empty() ? "" : ": " + at_low.module_refusal));
}

// Where a real multiplex of the job runs: its own mux rate, but not above
// the format's ceiling.
std::int64_t real_cap(const mpeg_all_settings &job, const format_margin *margin) {
    // A job without a mux rate takes the ceiling, where the format has one. With a ceiling of
    // 25200 units, a job at 20000 keeps 20000, and one at 0 or 30000 gets 25200. Without a ceiling
    // the job's value is returned even when it is 0 or less, and the caller must check for that.
    const std::int64_t own = job.mux.user_mux_rate;
    if (margin != nullptr && margin->ceiling > 0 && (own <= 0 || own > margin->ceiling)) return margin->ceiling;
    return own;
}

// Unlike answer_video_rate, this needs room for the multiplexer's own cost as well as a pass from
// the rules, so it can give a lower rate. It gives no number when the mux type has no known margin
// or there is no mux rate to work within.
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
    // Stored before the search, so it is set even when no video rate is found.
    answer.real_cap_units = cap;
    const bool own = cap == job.mux.user_mux_rate;
    const std::string where = units_text(cap) + (own ? ", the job's mux rate" : ", the format's ceiling");
    // A rate counts as carried when the job passes at the cap and the rate for every stream,
    // worked out from that job's own need, is within the cap. The need changes with the video
    // rate, so need_of is asked again on each trial, which makes this the costly search.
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
    // Names the streams counted, since further audio may be what leaves no room for video.
    if (last < low) {
        answer.advice.push_back(head + "none; even " + std::to_string(low) + " bit/s of video with " +
                                streams_text(job, streams) + " needs more than " + where);
        return;
    }
    answer.real_max_video_rate = static_cast<std::int32_t>(last);
    answer.advice.push_back(head + std::to_string(last) + " bit/s within " + where + ", counting " +
                            streams_text(job, streams) + " by the measured costs");
}

// Tries each table entry on its own instead of searching for a limit, so the list stays right even
// if the rates that fit have gaps between them.
void answer_audio_rates(oracle &ask, const mpeg_all_settings &job, fit_answer &answer) {
    const std::int32_t type = job.audio.audio_type;
    if (!table_audio(type)) return;
    // One copy serves all the trials: only the index field changes, and each pass overwrites it.
    mpeg_all_settings trial = job;
    if (type == VETRO_AUDIO_AC3) {
        for (std::int32_t index = 0; index < VETRO_AC3_RATE_COUNT; ++index) {
            trial.audio.ac3_rate_index = index;
            if (ask.passes(trial)) answer.audio_rates_that_fit.push_back(ac3_kbit[index]);
        }
    } else {
        // Starts at 1, leaving out the first column, while the AC-3 loop starts at 0. The row type
        // - 1 relies on the layer codes running from 1 to 3, so layer 2 reads row 1.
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

// `answer` is to be used only when this returns true: a failure noticed at the end leaves it
// partly or wholly filled.
bool compute_fit(const library_entries &lib, const mpeg_all_settings &job, const fit_question &question,
                 fit_answer &answer, std::string &error) {
    oracle ask(lib, question.full);
    verdict own;
    // The comma sets `error` and then returns false. This stands before the reset below, so here
    // `answer` is still as the caller passed it.
    if (!ask.walk(job, own)) return error = too_many_failures, false;
    answer = {};
    // Copied in early because answer_disc takes the streams from the answer, not from the
    // question.
    answer.streams = question.streams;
    answer.type_rules_fail = own.type_rule;
    auto &say = answer.advice;

    const format_margin *margin = margin_of(job.mux.mux_type);
    // Found once and shared by the steps below, down to answer_disc, so that they all speak of the
    // same need.
    const rule_need need = need_of(ask, job, true);
    answer_mux_rate(ask, job, need, margin, answer);
    // Said in two cases: when the search for the need met C004, or when the job as given fails it.
    if (need.c004_stepped || own.c004)
        say.push_back("C004 applies at " + std::to_string(formats::svcd.max_mux_units) +
                      " units: there, only a lower combined rate (the max video rate below) or unaligned sequence "
                      "headers avoid it");
    if (!need.unsteady) {
        const bool extra = !question.streams.audio.empty();
        // Starts from the rules' need and not from the job's own mux rate, so the advice is the
        // same whatever rate the job came with.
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
        // Covers the gap between the two answers: with a need of 4000 units and 4400 recommended,
        // a job at 4200 passes the rules and is still warned. Below 4000 the rules refuse it
        // themselves.
        if (margin != nullptr && rate >= need.units && rate < recommended)
            say.push_back(std::string("accepted by the rules, but a real ") + margin->name + " multiplex of " +
                          (extra ? "every stream needs more" : "this job needs " + spends) + ": " + units_text(rate) +
                          " is below the recommended rate");
        // The recommended rate is still reported above the ceiling; this line says that it cannot
        // be used and points to lowering the video rate.
        if (margin != nullptr && margin->ceiling > 0 && recommended > margin->ceiling)
            say.push_back(std::string("no ") + margin->name + " mux rate carries this job: the format's ceiling is " +
                          units_text(margin->ceiling) + "; see the most video a real multiplex carries");
    }
    answer_video_rate(ask, job, answer);
    // Has to run before answer_disc, where most_video takes real_max_video_rate as the top of its
    // search and quotes real_cap_units.
    if (question.real_multiplex) answer_real_video_rate(ask, job, margin, question.streams, answer);
    answer_audio_rates(ask, job, answer);
    if (answer.type_rules_fail) say.push_back("a type rule fails (C000, C002, C003 or C005): no rate fixes it");
    if (question.duration_us || question.disc) answer_disc(ask, job, question, need, answer);
    // The oracle notes failures during the searches instead of stopping them, so it is asked once
    // here, after the last use, and the whole answer is given up if it had too many.
    if (ask.faulty()) return error = too_many_failures, false;
    return true;
}

namespace {

// Gives the pace both in units and in bit/s, so a reader need not know the unit: 3528 units are
// 1411200 bit/s.
void stream_json(json_writer &j, const stream_answer &s) {
    j.open_object().key("kind").string(kind_name(s.kind)).key("pace_mux_rate").number(s.pace_units);
    j.key("pace_bit_s").number(s.pace_units * VETRO_MUX_RATE_UNIT_BITS).key("bytes").number(s.bytes);
    j.key("sectors").number(s.sectors).key("sector_bytes").number(s.sector_bytes).close_object();
}

void disc_json(json_writer &j, const disc_answer &d) {
    const disc_room &room = d.room;
    // Negative when the stream is over: 10 sectors too many of 2324 bytes give -23240.
    const auto left_bytes = d.left_sectors ? std::optional<long long>(*d.left_sectors * room.sector_bytes) : std::nullopt;
    // Cut to whole milliseconds, so the length printed is not more than what fits: 1999999 us
    // gives 1999.
    const auto longest_ms = d.longest_duration_us ? std::optional<long long>(*d.longest_duration_us / 1000) : std::nullopt;
    // Widens whichever integer the answer holds to the type passed to number(), and keeps an empty
    // answer empty instead of making it 0.
    const auto optional = [](const auto &v) { return v ? std::optional<long long>(*v) : std::nullopt; };
    j.open_object().key("sector_bytes").number(room.sector_bytes).key("capacity_sectors").number(room.capacity_sectors);
    j.key("reserve_sectors").number(room.reserve_sectors).key("available_sectors").number(room.available_sectors);
    j.key("available_bytes").number(room.available_sectors * room.sector_bytes).key("fits");
    // Null means that the question was not settled, for want of a duration or a pace, which is not
    // the same as false.
    if (d.fits) j.boolean(*d.fits);
    else j.null();
    j.key("left_sectors").number(optional(d.left_sectors)).key("left_bytes").number(left_bytes);
    j.key("longest_duration_ms").number(longest_ms).key("most_video_rate").number(optional(d.most_video_rate));
    j.close_object();
}

}  // namespace

// The rate keys are written for every job, with an empty optional where there is no answer; the
// names under not_steady tell which of them were withheld for an unsteady verdict.
void fit_json(json_writer &j, const fit_answer &a) {
    const auto optional = [](const auto &v) { return v ? std::optional<long long>(*v) : std::nullopt; };
    const auto needed = optional(a.needed_mux_rate);
    j.open_object().key("needed_mux_rate").number(needed).key("needed_mux_rate_bit_s");
    j.number(needed ? std::optional<long long>(*needed * VETRO_MUX_RATE_UNIT_BITS) : std::nullopt);
    j.key("mux_rate_fixed").boolean(a.mux_rate_fixed).key("recommended_mux_rate").number(optional(a.recommended_mux_rate));
    j.key("max_video_rate").number(optional(a.max_video_rate)).key("real_max_video_rate");
    j.number(optional(a.real_max_video_rate)).key("real_max_video_mux_rate");
    // 0 is the starting value and stands for no cap, so it is turned into an empty optional here.
    j.number(a.real_cap_units > 0 ? std::optional<long long>(a.real_cap_units) : std::nullopt);
    j.key("audio_rates_that_fit").open_array();
    for (const std::int32_t kbit : a.audio_rates_that_fit) j.number(kbit);
    j.close_array().key("type_rules_fail").boolean(a.type_rules_fail).key("not_steady").open_array();
    for (const std::string &name : a.not_steady) j.string(name);
    j.close_array().key("streams");
    extra_streams_json(j, a.streams);
    // The stream and disc keys are left out altogether when there is no such answer, unlike the
    // rates above.
    if (a.stream) stream_json(j.key("stream"), *a.stream);
    if (a.disc) disc_json(j.key("disc"), *a.disc);
    j.close_object();
}

}  // namespace vetro_check
