// Program streams put together by hand for the reader's tests. Only the
// framing is done here (start codes, lengths, padding); every header's
// fields are literal bytes in the tests, so the reader's bit layout is
// never computed the same way twice.
#ifndef VETRO_TESTS_PROBE_STREAM_BUILDER_H
#define VETRO_TESTS_PROBE_STREAM_BUILDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace stream_builder {

using bytes = std::vector<std::uint8_t>;

inline bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline bytes start_code(std::uint8_t id) { return {0, 0, 1, id}; }

// 00 00 01 id, the length of `body`, `body`.
inline bytes packet(std::uint8_t id, const bytes &body) {
    return join({start_code(id), {static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size())},
                 body});
}

// Pack headers at SCR 0: the MPEG-2 form at 25200 units, the MPEG-1 form
// at 3528.
inline bytes mpeg2_pack() { return join({start_code(0xBA), {0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8}}); }
inline bytes mpeg1_pack() { return join({start_code(0xBA), {0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91}}); }

// PES packets without time stamps, of the MPEG-2 and the MPEG-1 form.
inline bytes pes2(std::uint8_t id, const bytes &payload) { return packet(id, join({{0x80, 0x00, 0x00}, payload})); }
inline bytes pes1(std::uint8_t id, const bytes &payload) { return packet(id, join({{0x0F}, payload})); }

// `content` made `size` bytes long by a padding packet (6 bytes at least).
inline bytes padded(const bytes &content, std::size_t size) {
    return join({content, packet(0xBE, bytes(size - content.size() - 6, 0xFF))});
}

// A little-endian 32-bit field of a RIFF header.
inline bytes little32(std::size_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// A RIFF chunk: its id, its size, its bytes, and the pad byte an odd size
// takes.
inline bytes chunk(const char (&id)[5], const bytes &body) {
    bytes out = join({{static_cast<std::uint8_t>(id[0]), static_cast<std::uint8_t>(id[1]),
                       static_cast<std::uint8_t>(id[2]), static_cast<std::uint8_t>(id[3])},
                      little32(body.size()), body});
    if (body.size() % 2 != 0) out.push_back(0);
    return out;
}

// The stream's whole 2324-byte sectors as a VCD .dat: RIFF/CDXA with
// `chunks` before the data chunk, raw Mode 2 Form 2 sectors.
inline bytes as_cdxa(const bytes &stream, const bytes &chunks = chunk("fmt ", bytes(16, 0))) {
    const std::size_t sectors = stream.size() / 2324;
    bytes out = join({{'R', 'I', 'F', 'F'}, little32(4 + chunks.size() + 8 + sectors * 2352), {'C', 'D', 'X', 'A'},
                      chunks, {'d', 'a', 't', 'a'}, little32(sectors * 2352)});
    for (std::size_t s = 0; s < sectors; ++s) {
        bytes sector(2352, 0);
        std::fill(sector.begin() + 1, sector.begin() + 11, 0xFF);
        sector[15] = 2;                  // Mode 2
        sector[18] = sector[22] = 0x20;  // Form 2
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(s * 2324), 2324, sector.begin() + 24);
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

}  // namespace stream_builder

#endif
