/*
 * Decodes a raw settings record, derives the audio and video rates, the payload of a pack and the
 * mux rate they need, and lists the broken rules in a fixed order. The library methods turn that
 * list into one answer per call: pass picks the entry at reported_, and deliver sends it to the
 * host's list or to buffer_. The printer, the position and the buffer last between calls, so an
 * answer depends on the calls before it: first starts a walk and next carries it on.
 */
#include "reference_model.h"

#include <cmath>
#include <cstring>

namespace reference {
namespace {

// Little-endian fields, byte by byte.
std::int64_t u32_at(const unsigned char *r, std::size_t at) {
    // Each byte is widened before its shift, so a top byte of 128 or more gives a large positive
    // number instead of reaching the sign bit of an int.
    return std::int64_t{r[at]} | std::int64_t{r[at + 1]} << 8 | std::int64_t{r[at + 2]} << 16 |
           std::int64_t{r[at + 3]} << 24;
}
std::int64_t i32_at(const unsigned char *r, std::size_t at) {
    const std::int64_t u = u32_at(r, at);
    // Takes the upper half of the range as negative: 4294967295 becomes -1.
    return u >= 2147483648LL ? u - 4294967296LL : u;
}
double f64_at(const unsigned char *r, std::size_t at) {
    std::uint64_t bits = 0;
    // Starts at the highest byte, so the value comes out the same on a host of either byte order.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | r[at + i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// x modulo 2^32, as an unsigned and as a signed 32-bit value.
std::int64_t mod32(std::int64_t x) { return ((x % 4294967296LL) + 4294967296LL) % 4294967296LL; }
std::int64_t signed32(std::int64_t x) {
    // Reduces first, then folds the upper half down: 3000000000 becomes -1294967296.
    const std::int64_t m = mod32(x);
    return m >= 2147483648LL ? m - 4294967296LL : m;
}

// Offsets in the combined record.
enum : std::size_t {
    // Byte offsets in a packed record. Several are odd, such as the double at 821, which is why
    // fields go through the byte readers and not through pointer casts.
    video_type_at = 0, bit_rate_at = 64, rate_mode_at = 88, alt_bit_rate_at = 821,
    channel_flag_at = 877, audio_type_at = 881, ac3_index_at = 885, mpeg_index_at = 889,
    pack_size_at = 929, packets_at = 933, mux_type_at = 957, align_at = 969, mux_rate_at = 973,
    sample_rate_at = 1029,
};

// Rows follow audio types 1 to 3 and columns the bitrate index; column 0 holds 0, so that index
// counts as no audio rate.
const std::int64_t layer_kbit[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
const std::int64_t ac3_kbit[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

// The harness compares these formats and the filled-in texts exactly, so one changed character
// counts as a difference.
const char *const text_c000 = "C000:Invalid multiplex type for MPEG2 video, must be MPEG2";
const char *const text_c001 = "C001:Video (%d) and audio (%d) bitrates are too high for the User mux rate (%d)";
const char *const text_c002 = "C002:Invalid multiplex type for VCD video, should be VCD";
const char *const text_c003 = "C003:Invalid multiplex type for SVCD video, should be SVCD";
const char *const text_c004 =
    "C004:Video (%d) and audio (%d) bitrates are too high for the SVCD mux rate with aligned sequence headers";
const char *const text_c005 = "C005:Invalid multiplex type for DVD, should be DVD";
const char *const text_c006 = "C006:Invalid mpeg_all_settings parameter";

std::int64_t audio_rate(const unsigned char *r) {
    const std::int64_t type = i32_at(r, audio_type_at);
    if (type >= 1 && type <= 3) {
        const std::int64_t index = i32_at(r, mpeg_index_at);
        return index >= 0 && index < 15 ? layer_kbit[type - 1][index] * 1000 : 0;
    }
    // Bits per sample frame times the sample rate, wrapped to 32 bits: at 48000 Hz a nonzero flag
    // gives 1536000 bit/s and a zero flag 768000.
    if (type == 4) return signed32((i32_at(r, channel_flag_at) != 0 ? 32 : 16) * i32_at(r, sample_rate_at));
    if (type == 5) {
        const std::int64_t index = i32_at(r, ac3_index_at);
        return index >= 0 && index < 19 ? ac3_kbit[index] * 1000 : 0;
    }
    return 0;
}

std::int64_t video_rate(const unsigned char *r) {
    const double rate = f64_at(r, i32_at(r, rate_mode_at) == 1 ? bit_rate_at : alt_bit_rate_at);
    const double whole = std::trunc(rate);
    // The test is negated so that NaN, for which both comparisons are false, lands here along with
    // the values that do not fit 32 bits.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return -2147483648LL;
    return static_cast<std::int64_t>(whole);
}

// Rounds toward minus infinity.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Division in C++ drops the fraction toward zero, so an inexact quotient of unlike signs needs
    // one less: -9 / 8 gives -1, and the result is -2.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::vector<report> failures_of(const unsigned char *r) {
    std::vector<report> found;
    const std::int64_t mux_type = i32_at(r, mux_type_at);
    if (mux_type == 7) return found;

    const std::int64_t audio = audio_rate(r), video = video_rate(r);
    // The sum wraps to 32 bits before the division, so two large rates can give a negative byte
    // rate. Plain case: 1150000 + 224000 = 1374000 bit/s, or 171750 bytes/s.
    const std::int64_t byte_rate = floor_div(signed32(video + audio), 8);
    const std::int64_t video_type = i32_at(r, video_type_at);
    const std::int64_t pack = u32_at(r, pack_size_at), packets = u32_at(r, packets_at);
    const auto payload_of = [&](std::int64_t per_packet, std::int64_t per_pack) -> std::int64_t {
        if (packets == 0) return 0;  // the library's choice: no packets carry nothing
        // A pack smaller than its overhead wraps to a huge payload instead of going negative: 20
        // bytes with one packet at 18 and 12 gives -10, which becomes 4294967286.
        return mod32(pack - per_packet * packets - per_pack) / packets;
    };

    std::int64_t payload;
    if (video_type == 0 || video_type == 1) {
        payload = payload_of(18, 12);
    } else if (video_type >= 2 && video_type <= 4) {
        // Types 3 and 4 can fail their own multiplex rule further down as well, so one record may
        // yield two reports about its mux type.
        if (mux_type < 2) found.push_back({0x8001A, text_c000, {}});
        payload = payload_of(22, 14);
    } else {
        payload = mod32(video);
    }

    const std::int64_t units = i32_at(r, mux_rate_at);
    if (units != 0) {
        // Both factors are below 2^32: their product is taken in 64 unsigned bits.
        const std::int64_t pack_payload = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(payload) * static_cast<std::uint64_t>(packets)) & 0xffffffffu);
        // The lowest 32-bit value means no demand: it stays when the pack carries nothing or the
        // need does not fit, and then no unit count can be below it.
        std::int64_t required = -2147483648LL;
        if (pack_payload != 0) {
            // Scales the byte rate by pack size over payload, in units of 50 bytes/s, rounded up.
            // A pack of 2324 with payload 2294 at 171750 bytes/s needs 3479.92, so 3480 units.
            const double need = std::ceil(static_cast<double>(pack) / static_cast<double>(pack_payload) *
                                          static_cast<double>(byte_rate) / 50.0);
            if (need >= -2147483648.0 && need <= 2147483647.0) required = static_cast<std::int64_t>(need);
        }
        if (units < required)
            found.push_back({0x8001B, text_c001,
                             {static_cast<std::int32_t>(video), static_cast<std::int32_t>(audio),
                              static_cast<std::int32_t>(signed32(units * 400))}});
    }

    if (video_type == 1 && mux_type != 1) found.push_back({0x407, text_c002, {}});
    if (video_type == 3) {
        if (mux_type != 3) found.push_back({0x2007, text_c003, {}});
        // The byte rate is already rounded down, so the limit works in steps of 8 bit/s: 330856
        // bytes/s is exactly 2646848 and passes, 330857 fails.
        if (units == 6972 && i32_at(r, align_at) != 0 && 8 * byte_rate > 2646848)
            found.push_back({0x8001B, text_c004, {static_cast<std::int32_t>(video), static_cast<std::int32_t>(audio)}});
    }
    if (video_type == 4 && mux_type != 4) found.push_back({0x10008, text_c005, {}});
    return found;
}

std::string text_of(const report &r) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < r.format.size(); ++i) {
        // A %d with no argument left is copied as it stands, and so is every other percent
        // sequence.
        if (r.format[i] == '%' && i + 1 < r.format.size() && r.format[i + 1] == 'd' && next < r.args.size()) {
            text += std::to_string(r.args[next++]);
            ++i;
        } else {
            text += r.format[i];
        }
    }
    return text;
}

std::string copied_text(const char *text) {
    if (text == nullptr) return "";
    // Stops at 1023 characters without reading further, so a longer text needs no terminator
    // within that length.
    std::size_t length = 0;
    while (length < 1023 && text[length] != '\0') ++length;
    return std::string(text, length);
}

void library::deliver(const report &r, answer &a) {
    // A report for the host leaves buffer_ as it was.
    if (printer_ == printer::host) a.host_reports.push_back(r);
    else buffer_ = text_of(r);
}

library::answer library::pass(const unsigned char *record) {
    answer a{0, {}};
    // The list is built afresh on each call and reported_ is only a position in it. With two
    // failures, first gives entry 0, next gives entry 1, and a further next returns 0 and delivers
    // nothing. A different record passed to next is entered at the same position.
    const std::vector<report> found = failures_of(record);
    if (static_cast<std::int64_t>(found.size()) > reported_) {
        const report &r = found[static_cast<std::size_t>(reported_)];
        ++reported_;
        deliver(r, a);
        a.result = r.code;
    }
    return a;
}

library::answer library::all_cross_check(const unsigned char *record) {
    // Set before the null test, so even a refused call ends the use of the host printer, and a
    // later next writes to the buffer.
    printer_ = printer::buffer;
    if (record == nullptr) {
        buffer_ = text_c006;
        return {2, {}};
    }
    buffer_.clear();
    reported_ = 0;
    return pass(record);
}

library::answer library::cross_check_parts(const unsigned char *record) {
    // The parts are copied into a zero-filled record: no sample rate.
    unsigned char assembled[record_size] = {};
    // The copy ends before sample_rate_at (1029), so audio type 4 has a rate of 0 here, whatever
    // the record says.
    std::memcpy(assembled, record, 1021);
    return all_cross_check(assembled);
}

library::answer library::first(bool host_printer, const unsigned char *record) {
    printer_ = host_printer ? printer::host : printer::buffer;
    // A null record changes the printer but not reported_, so a following next carries on from the
    // old position.
    if (record == nullptr) {
        answer a{2, {}};
        deliver({2, text_c006, {}}, a);
        return a;
    }
    buffer_.clear();
    reported_ = 0;
    return pass(record);
}

library::answer library::next(const unsigned char *record) {
    // Without an earlier call to choose a printer, reports go to the buffer, and that choice stays
    // for later calls. Unlike first, this method clears neither the buffer nor the position.
    if (printer_ == printer::unset) printer_ = printer::buffer;
    if (record == nullptr) {
        answer a{2, {}};
        deliver({2, text_c006, {}}, a);
        return a;
    }
    return pass(record);
}

}  // namespace reference
