// Makes a long program stream for the probe benchmark: the packs of a short
// one repeated, each round's SCRs, PTSs and DTSs moved on by the short
// stream's span, until the output holds at least the bytes asked for.
//   vetro_long_stream IN OUT BYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Reads a 33-bit stamp spread over five bytes as 3, 8, 7, 8 and 7 bits, skipping the marker bit
// that ends the first, third and fifth. Bytes 21 00 05 BF 21 give 90000.
long long get33(const std::uint8_t *p) {
    return (static_cast<long long>((p[0] >> 1) & 7) << 30) | (static_cast<long long>(p[1]) << 22) |
           (static_cast<long long>(p[2] >> 1) << 15) | (static_cast<long long>(p[3]) << 7) | (p[4] >> 1);
}

// Writes what get33 reads and keeps the prefix and marker bits already there. The stamp wraps at
// 2^33, as the field does.
void put33(std::uint8_t *p, long long t) {
    t &= (1LL << 33) - 1;
    p[0] = static_cast<std::uint8_t>((p[0] & 0xF1) | ((t >> 29) & 0x0E));
    p[1] = static_cast<std::uint8_t>(t >> 22);
    p[2] = static_cast<std::uint8_t>((p[2] & 0x01) | ((t >> 14) & 0xFE));
    p[3] = static_cast<std::uint8_t>(t >> 7);
    p[4] = static_cast<std::uint8_t>((p[4] & 0x01) | ((t << 1) & 0xFE));
}

// The MPEG-2 SCR base has the same 33 bits, but markers also split the first and third bytes, so
// get33 cannot read it.
long long get_scr2(const std::uint8_t *p) {
    return (static_cast<long long>((p[0] >> 3) & 7) << 30) | (static_cast<long long>(p[0] & 3) << 28) |
           (static_cast<long long>(p[1]) << 20) | (static_cast<long long>(p[2] >> 3) << 15) |
           (static_cast<long long>(p[2] & 3) << 13) | (static_cast<long long>(p[3]) << 5) | (p[4] >> 3);
}

// The masks keep the leading 01, the markers and the start of the SCR extension; only the 33-bit
// base moves.
void put_scr2(std::uint8_t *p, long long t) {
    t &= (1LL << 33) - 1;
    p[0] = static_cast<std::uint8_t>((p[0] & 0xC4) | ((t >> 27) & 0x38) | ((t >> 28) & 3));
    p[1] = static_cast<std::uint8_t>(t >> 20);
    p[2] = static_cast<std::uint8_t>((p[2] & 0x04) | ((t >> 12) & 0xF8) | ((t >> 13) & 3));
    p[3] = static_cast<std::uint8_t>(t >> 5);
    p[4] = static_cast<std::uint8_t>((p[4] & 0x07) | ((t << 3) & 0xF8));
}

// Calls `stamp(pointer, is_mpeg2_scr)` for every time stamp of the stream.
template <typename F>
void each_stamp(bytes &s, F stamp) {
    std::size_t i = 0;
    while (i + 6 <= s.size()) {
        std::uint8_t *p = s.data() + i;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1) {
            ++i;  // zero bytes between packets
            continue;
        }
        if (p[3] == 0xBA) {
            // MPEG-2 pack headers have 01 in the top bits here. An MPEG-1 SCR is laid out like a
            // PTS, so get33 and put33 serve for both.
            const bool mpeg2 = (p[4] & 0xC0) == 0x40;
            stamp(p + 4, mpeg2);
            // An MPEG-2 header is 14 bytes plus 0 to 7 stuffing bytes, counted in the low bits of
            // its last fixed byte.
            i += mpeg2 ? 14 + (p[13] & 7) : 12;
            continue;
        }
        if (p[3] == 0xB9) {
            i += 4;
            continue;
        }
        // The length field counts the bytes after itself: 07 EC is 2028, so the step is 2034.
        const std::size_t length = 6 + ((static_cast<std::size_t>(p[4]) << 8) | p[5]);
        // Private stream 1, audio and video; other packets are stepped over whole.
        const bool elementary = p[3] == 0xBD || (p[3] >= 0xC0 && p[3] <= 0xEF);
        if (elementary && length > 9) {
            std::size_t f = 6;
            int flags;
            // An MPEG-2 packet header starts with 10, holds its PTS and DTS flags in the next byte
            // and its stamps from byte 9.
            if ((p[6] & 0xC0) == 0x80) {
                flags = p[7] >> 6;
                f = 9;
            } else {
                while (p[f] == 0xFF) ++f;
                // In MPEG-1 a two-byte buffer size may follow the stuffing; then a high nibble of
                // 2 means a PTS, 3 a PTS and a DTS.
                if ((p[f] & 0xC0) == 0x40) f += 2;
                flags = (p[f] >> 4) == 3 ? 3 : (p[f] >> 4) == 2 ? 2 : 0;
            }
            if (flags >= 2) stamp(p + f, false);
            if (flags == 3) stamp(p + f + 5, false);
        }
        i += length;
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vetro_long_stream IN OUT BYTES\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    bytes base((std::istreambuf_iterator<char>(in)), {});
    const long long wanted = std::atoll(argv[3]);
    // low starts above any 33-bit value. An input without stamps leaves it there, which makes span
    // negative and ends the program with 2.
    long long low = 1LL << 40, high = 0;
    each_stamp(base, [&](std::uint8_t *p, bool scr2) {
        const long long t = scr2 ? get_scr2(p) : get33(p);
        low = t < low ? t : low;
        high = t > high ? t : high;
    });
    // Drop the end code, so the rounds run on as one stream.
    if (base.size() >= 4 && base[base.size() - 4] == 0 && base[base.size() - 1] == 0xB9) base.resize(base.size() - 4);
    // The extra 3600 ticks, 40 ms at 90 kHz, keep a round's first stamp from repeating the last
    // round's highest. Stamps from 0 to 90000 give a span of 93600.
    const long long span = high - low + 3600;
    std::FILE *out = std::fopen(argv[2], "wb");
    if (out == nullptr || base.empty() || span <= 0) return 2;
    long long written = 0;
    for (long long round = 0; written < wanted; ++round) {
        // Starts from the unshifted packs each time, so round * span is the whole shift and does
        // not add up over rounds.
        bytes copy = base;
        each_stamp(copy, [&](std::uint8_t *p, bool scr2) {
            if (scr2) put_scr2(p, get_scr2(p) + round * span);
            else put33(p, get33(p) + round * span);
        });
        if (std::fwrite(copy.data(), 1, copy.size(), out) != copy.size()) return 1;
        written += static_cast<long long>(copy.size());
    }
    // Closing flushes the last buffered bytes, so a write that fails only here still gives exit
    // code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
