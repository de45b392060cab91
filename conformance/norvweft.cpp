// Conformance module for the multiplexer part: the pack layout and the mux
// rate against the format that mux_type names.
#include <cstring>

#include "disc_formats.h"
#include "module_text.h"

namespace {

// Judges the multiplexer record by one of two routes, chosen by whether the format's row fixes a
// pack size. A fixed size brings a single packet per pack and a mux rate limit; otherwise the pack
// need only hold more than its headers. A negative mux rate is refused before the routes part. The
// first failure fills this buffer, and a pass leaves its old text alone.
conformance::module_text last;

constexpr std::int32_t negative_mux_rate = 0x50201;   // W001
constexpr std::int32_t wrong_pack_size = 0x50202;     // W002
constexpr std::int32_t wrong_packet_count = 0x50203;  // W003
constexpr std::int32_t wrong_mux_rate = 0x50204;      // W004
constexpr std::int32_t pack_too_small = 0x50205;      // W005

}  // namespace

CONFORMANCE_EXPORT std::int32_t norvWeftCheckSettings(const mpeg_m_settings *mux) {
    std::int32_t mux_type, units;
    std::uint32_t pack_size, packets;
    std::memcpy(&mux_type, &mux->mux_type, sizeof mux_type);
    std::memcpy(&units, &mux->user_mux_rate, sizeof units);
    std::memcpy(&pack_size, &mux->pack_size, sizeof pack_size);
    std::memcpy(&packets, &mux->packets_per_pack, sizeof packets);

    // Returns before any value is judged, so even a negative mux rate passes with this code.
    if (mux_type == VETRO_MUX_CROSS_CHECK_OFF) return 0;  // the host has taken the multiplex in hand
    // Widened before multiplying, because the product can exceed 32 bits: at 400 bits a unit,
    // 6000000 units make 2400000000. It is computed ahead of the sign test because that message
    // prints it.
    const long long bit_s = static_cast<long long>(units) * VETRO_MUX_RATE_UNIT_BITS;
    if (units < 0)
        return last.refuse(negative_mux_rate, "W001:Mux rate (%d units, %lld bit/s) must not be negative",
                           static_cast<int>(units), bit_s);
    const formats::format_limits &format = formats::limits_of(mux_type);
    if (format.pack_size != 0) {
        if (pack_size != format.pack_size)
            return last.refuse(wrong_pack_size, "W002:Pack size (%u bytes) must be %u bytes for %s",
                               static_cast<unsigned>(pack_size), static_cast<unsigned>(format.pack_size), format.name);
        if (packets != 1)
            return last.refuse(wrong_packet_count, "W003:Packets per pack (%u) must be 1 for %s",
                               static_cast<unsigned>(packets), format.name);
        const long long ceiling = format.max_mux_bit_s;
        // A mux rate of 0 passes this test and the next. With an exact rate of 3528, 3527 is
        // refused here although it lies below the ceiling.
        if (format.mux_units_exact && units != 0 && units != format.max_mux_units)
            return last.refuse(wrong_mux_rate,
                               "W004:Mux rate (%d units, %lld bit/s) must be 0 or %d units (%lld bit/s) for %s",
                               static_cast<int>(units), bit_s, static_cast<int>(format.max_mux_units), ceiling,
                               format.name);
        if (units > format.max_mux_units)
            return last.refuse(wrong_mux_rate,
                               "W004:Mux rate (%d units, %lld bit/s) is above the %s ceiling (%d units, %lld bit/s)",
                               static_cast<int>(units), bit_s, format.name, static_cast<int>(format.max_mux_units),
                               ceiling);
        // The overhead test below is skipped, since the size and packet count have already matched
        // fixed values.
        return 0;
    }
    // Without this, a pack with no packets would be measured against an overhead that counts none.
    if (packets == 0) return last.refuse(wrong_packet_count, "W003:Packets per pack (0) must be at least 1");
    const long long overhead = formats::pack_overhead(mux_type, packets);
    // Equality is refused because it leaves no byte for payload: with an overhead of 36, a 36-byte
    // pack fails and a 37-byte pack passes.
    if (static_cast<long long>(pack_size) <= overhead)
        return last.refuse(pack_too_small,
                           "W005:Pack size (%u bytes) must be larger than its own overhead (%lld bytes for %u packets)",
                           static_cast<unsigned>(pack_size), overhead, static_cast<unsigned>(packets));
    return 0;
}

CONFORMANCE_EXPORT const char *norvWeftGetLastErrString() { return last.text; }
