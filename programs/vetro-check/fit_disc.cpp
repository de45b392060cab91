// --duration and --disc: the stream's size and what it leaves of a disc,
// with the video rates asked of the library as every other answer is.
#include <algorithm>

#include "fit_search.h"

namespace vetro_check {
namespace {

// Bytes and binary megabytes, each named: "19521600 bytes (18.6 MiB)",
// rounded down to a tenth.
std::string bytes_text(std::int64_t bytes) {
    // Multiplying before dividing keeps the tenth in whole numbers: 19521600 * 10 / 1048576 is
    // 186, which splits into 18 and 6.
    const std::int64_t tenths = bytes * 10 / (1024 * 1024);
    return std::to_string(bytes) + " bytes (" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           " MiB)";
}

// The mux rate a stream of the job is sized at: the job's own for a
// constant-rate one; for a variable-rate one what a real multiplex of every
// stream needs, with each subpicture stream's rate on the disc; none when
// there is no such rate.
std::optional<std::int64_t> pace_of(oracle &ask, const mpeg_all_settings &record, disc_format kind,
                                    const rule_need *known, const extra_streams &streams) {
    // A constant-rate stream is sized by its mux rate alone, so the library is not asked and the
    // extra streams change nothing here.
    if (!variable_rate(kind)) {
        const std::int64_t units = record.mux.user_mux_rate;  // a copy: the field is packed
        return units > 0 ? std::optional<std::int64_t>(units) : std::nullopt;
    }
    // A caller that already has the need for this very record passes it to save a search.
    // most_video changes the video rate, so it must pass null and have the need found anew.
    const rule_need need = known != nullptr ? *known : need_of(ask, record, false);
    if (need.unsteady) return std::nullopt;
    // Rounded up to whole units over all the subpicture streams together: one at 15565 bit/s gives
    // 15964 / 400, so 39 units, and two give 31529 / 400, so 78.
    const std::int64_t subpictures =
        (streams.subpictures * streams.subpicture_bit_s + VETRO_MUX_RATE_UNIT_BITS - 1) / VETRO_MUX_RATE_UNIT_BITS;
    return every_stream_rate(ask, record, need.units, streams) + subpictures;
}

// Says why the stream has this size, in the same split that pace_of makes. The subpicture case
// comes first because its pace is the recommended rate with their share added, and so differs from
// the recommended mux rate given in the advice.
std::string pace_text(disc_format kind, std::int64_t units, const extra_streams &streams) {
    const std::string name = kind_name(kind);
    if (variable_rate(kind) && streams.subpictures > 0)
        return "at " + units_text(units) + ", the recommended mux rate with " +
               std::to_string(streams.subpictures) + " subpicture stream" + (streams.subpictures == 1 ? "" : "s") +
               " at " + std::to_string(streams.subpicture_bit_s) + " bit/s" +
               (streams.subpictures == 1 ? "" : " each") + ": a variable-rate " + name +
               " stream is sized from its streams' own rates, its mux rate being a ceiling";
    if (variable_rate(kind))
        return "at the recommended mux rate, " + units_text(units) + ": a variable-rate " + name +
               " stream is sized from the job's own rates, its mux rate being a ceiling";
    // A VCD is picked out of the constant-rate kinds to state its fixed sector pace; the last
    // return serves the others.
    if (kind == disc_format::vcd)
        return "at the job's mux rate, " + units_text(units) +
               ": a VCD stream fills its sectors at that fixed pace (" + std::to_string(formats::vcd.pace_sectors_s) +
               " a second at " + std::to_string(formats::vcd.max_mux_units) + " units)";
    return "at the job's mux rate, " + units_text(units) + ": a constant-rate stream";
}

// The most video, from the lowest rate the check takes to the max video
// rate, whose stream still fits the room for the duration.
void most_video(oracle &ask, const mpeg_all_settings &job, disc_format kind, std::int64_t duration_us,
                const std::string &where, fit_answer &answer) {
    auto &say = answer.advice;
    // answer.disc must already be set, with its room filled in; answer_disc sees to that before it
    // calls this.
    disc_answer &disc = *answer.disc;
    const std::string head = "most video that fits " + where + ": ";
    // Without this rate the search has no top, and any rate given would be one that no multiplex
    // was found to carry.
    if (!answer.real_max_video_rate) {
        say.push_back(head + "none; no real multiplex carries the job's streams (above)");
        return;
    }
    const std::int64_t top = *answer.real_max_video_rate;
    if (!variable_rate(kind)) {
        // The stream takes the same room whatever it carries.
        if (disc.fits.value_or(false)) {
            // Video does not change the size here, so the disc sets no limit of its own and the
            // multiplex's maximum is the answer.
            disc.most_video_rate = answer.real_max_video_rate;
            say.push_back(head + std::to_string(top) +
                          " bit/s, the most a real multiplex carries: the stream's size does not depend on it");
        } else {
            say.push_back(head + "none; the stream's size is its mux rate's, whatever video it carries");
        }
        return;
    }
    // Works the size out from scratch for each trial: the video rate gives a pace, the pace and
    // duration give bytes, and the bytes give sectors to hold against the room. A rate with no
    // pace counts as not fitting.
    const auto fits = [&](std::int64_t bit_s) {
        const auto pace = pace_of(ask, with_video_rate(job, bit_s), kind, nullptr, answer.streams);
        return pace && disc_sectors(disc.room, stream_bytes(kind, *pace, duration_us)) <= disc.room.available_sectors;
    };
    const std::int64_t low = lowest_video_rate(ask);
    const std::int64_t last = last_passing(low, top, fits);
    // The need behind each pace comes from the library's verdicts, so a steady growth in size is
    // checked and not taken for granted.
    if (const auto witness = unsteady_at(low, top, last, true, fits)) {
        answer.not_steady.emplace_back("most_video_rate");
        say.push_back(head + "none: the stream's size does not grow steadily with the video rate (" +
                      std::to_string(*witness) + " bit/s " + (fits(*witness) ? "fits" : "does not fit") + ")");
        return;
    }
    if (last < low) {
        say.push_back(head + "none; even " + std::to_string(low) + " bit/s of video does not fit");
        return;
    }
    // The narrowing loses nothing: `last` is at most `top`, which came from a 32-bit value.
    disc.most_video_rate = static_cast<std::int32_t>(last);
    // The search keeps only the rate, so its pace is found again for the message.
    const auto pace = pace_of(ask, with_video_rate(job, last), kind, nullptr, answer.streams);
    say.push_back(head + std::to_string(last) + " bit/s, the stream sized at " + units_text(pace.value_or(0)) +
                  "; a real multiplex carries up to " + std::to_string(top) + " bit/s within " +
                  units_text(answer.real_cap_units));
}

// Why a stream does not fit: the disc's own structure, or its length.
std::string over_why(const disc_room &room, const stream_answer &stream) {
    // Called only for a stream that is over the available room. If it is still within the whole
    // capacity, the reserve is what tips it: 950 sectors on a disc of 1000 with 100 kept back.
    const std::int64_t sectors = disc_sectors(room, stream.bytes);
    if (sectors <= room.capacity_sectors)
        return "the stream's " + std::to_string(sectors) + " sectors would fill the disc's " +
               std::to_string(room.capacity_sectors) + ", but not beside the " + std::to_string(room.reserve_sectors) +
               " kept back";
    return "the stream alone takes " + std::to_string(sectors) + " sectors, more than the disc's " +
           std::to_string(room.capacity_sectors);
}

// Less video is offered as a way out only for variable-rate kinds, since it would not make a
// constant-rate stream any smaller. Dividing by 1000 and multiplying again drops the part below a
// millisecond, so the length is not overstated.
std::string what_fits(disc_format kind, std::int64_t longest_us) {
    const std::string longest =
        longest_us > 0 ? duration_text(longest_us / 1000 * 1000) + " of it fits" : "not a microsecond of it fits";
    if (variable_rate(kind)) return "; " + longest + ", or the whole with less video (below)";
    return "; " + longest +
           (kind == disc_format::vcd ? ": a VCD stream takes its sectors at the same pace whatever its video" : "");
}

}  // namespace

// Works from the pace: it gives the stream's size, the size is held against the disc's room, and
// the room gives the longest duration and the most video. Without a pace the disc's room is still
// reported, and the answers that depend on the pace stay empty. It expects answer.streams and the
// real multiplex's video rate to be filled in.
void answer_disc(oracle &ask, const mpeg_all_settings &job, const fit_question &question, const rule_need &need,
                 fit_answer &answer) {
    auto &say = answer.advice;
    const disc_format kind = formats::format_of_code(job.mux.mux_type);
    // The need belongs to this same job, so it is handed on instead of being searched for again.
    const auto pace = pace_of(ask, job, kind, &need, answer.streams);
    if (!pace)
        say.push_back(std::string("stream: no size; ") +
                      (variable_rate(kind) ? "the needed mux rate is not known"
                                           : "the job has no mux rate to pace it (" + units_text(job.mux.user_mux_rate) + ")"));
    if (question.duration_us && pace) {
        stream_answer stream;
        stream.kind = kind;
        stream.pace_units = *pace;
        // A probed title's real length in bytes goes before the estimate from pace and duration.
        stream.bytes = question.file_bytes ? *question.file_bytes : stream_bytes(kind, *pace, *question.duration_us);
        stream.sector_bytes = formats::limits_of(kind).sector_bytes;
        // Rounds up, as a part-filled sector takes a whole one: 2049 bytes in sectors of 2048 make
        // 2. This counts in the stream's own sector size, while the fit below uses disc_sectors
        // for the disc's.
        stream.sectors = (stream.bytes + stream.sector_bytes - 1) / stream.sector_bytes;
        answer.stream = stream;
        say.push_back("stream for " + duration_text(*question.duration_us) + ": " + bytes_text(stream.bytes) + ", " +
                      std::to_string(stream.sectors) + " sectors of " + std::to_string(stream.sector_bytes) +
                      " bytes, " + (question.file_bytes ? "the probed stream's own" : pace_text(kind, *pace, answer.streams)));
    }
    // A duration without a disc ends here, with the stream's size as the whole answer.
    if (!question.disc) return;

    // Created before the reference is taken; most_video later writes its result into this same
    // object through the answer.
    answer.disc = disc_answer{};
    disc_answer &disc = *answer.disc;
    disc.room = room_on(*question.disc, kind, question.reserve_bytes);
    const disc_room &room = disc.room;
    const std::string name = question.disc->name;
    const std::string read_as = question.disc->read_as.empty() ? "" : " (read as " + question.disc->read_as + ")";
    say.push_back("disc " + name + read_as + ": " + std::to_string(room.capacity_sectors) + " sectors of " +
                  std::to_string(room.sector_bytes) + " bytes for the stream, " +
                  std::to_string(room.reserve_sectors) + " kept back (" + room.reserve_why + "): " +
                  std::to_string(room.available_sectors) + " sectors, " +
                  bytes_text(room.available_sectors * room.sector_bytes) + ", for the stream");
    // Needs a pace but no duration. For a probed title the next step replaces it by a share of the
    // title's own length, capped at that length: 60 s in 1000 sectors with 500 available gives 30
    // s.
    if (pace) disc.longest_duration_us = longest_duration_us(room, kind, *pace);
    // A probed stream at its own average: its length in the share of it
    // the room holds.
    if (pace && answer.stream && question.file_bytes && answer.stream->sectors > 0)
        disc.longest_duration_us = std::min(*question.duration_us,
                                            static_cast<std::int64_t>(static_cast<double>(*question.duration_us) *
                                                                      static_cast<double>(room.available_sectors) /
                                                                      static_cast<double>(answer.stream->sectors)));
    // `left` goes below 0 when the stream is too big. With 1000 sectors available and 1005 needed
    // it is -5, stored as it is and turned positive for the text. Exactly 0 still fits.
    if (pace && answer.stream) {
        const std::int64_t left = room.available_sectors - disc_sectors(room, answer.stream->bytes);
        disc.fits = left >= 0;
        disc.left_sectors = left;
        // The failing branch reads longest_duration_us, which is set above whenever there is a
        // pace, so this block has to stay after it.
        say.push_back(left >= 0 ? "fits " + name + ": " + std::to_string(left) + " sectors left, " +
                                      bytes_text(left * room.sector_bytes)
                                : "does not fit " + name + ": " + std::to_string(-left) + " sectors over, " +
                                      bytes_text(-left * room.sector_bytes) + "; " + over_why(room, *answer.stream) +
                                      what_fits(kind, *disc.longest_duration_us));
    }
    if (pace) {
        say.push_back("longest duration that fits " + name + ": " +
                      (*disc.longest_duration_us > 0 ? duration_text(*disc.longest_duration_us / 1000 * 1000)
                                                     : std::string("none, not a microsecond")) +
                      " at " + units_text(*pace));
    }
    // The most video is a question about a given length, so without a duration it is not asked.
    if (question.duration_us)
        most_video(ask, job, kind, *question.duration_us, name + " for " + duration_text(*question.duration_us),
                   answer);
}

}  // namespace vetro_check
