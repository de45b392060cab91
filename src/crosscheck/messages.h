// The texts the cross-check reports. Formats use %d only.
#ifndef VETRO_CROSSCHECK_MESSAGES_H
#define VETRO_CROSSCHECK_MESSAGES_H

namespace vetro::crosscheck::messages {

// Also raised for SVCD and DVD video when the multiplex type is below VETRO_MUX_MPEG2, ahead of
// C003 or C005.
inline constexpr char c000[] = "C000:Invalid multiplex type for MPEG2 video, must be MPEG2";
// The two bitrates are in bit/s, the mux rate in units of 400 bit/s.
inline constexpr char c001[] = "C001:Video (%d) and audio (%d) bitrates are too high for the User mux rate (%d)";
inline constexpr char c002[] = "C002:Invalid multiplex type for VCD video, should be VCD";
inline constexpr char c003[] = "C003:Invalid multiplex type for SVCD video, should be SVCD";
inline constexpr char c004[] =
    "C004:Video (%d) and audio (%d) bitrates are too high for the SVCD mux rate with aligned sequence headers";
inline constexpr char c005[] = "C005:Invalid multiplex type for DVD, should be DVD";
// Printed directly for a null record, outside the numbered rules.
inline constexpr char c006[] = "C006:Invalid mpeg_all_settings parameter";

}  // namespace vetro::crosscheck::messages

#endif
