// Process-wide state of the cross-check: the printer in use and the two
// counters that decide which failure a pass reports.
#ifndef VETRO_CROSSCHECK_CROSSCHECK_STATE_H
#define VETRO_CROSSCHECK_CROSSCHECK_STATE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "report/last_err.h"
#include "vetro.h"

#include "vetro_internal.h"

namespace vetro::crosscheck {

// The three together, on a cache line of their own: apart from the module
// table, which the calls only read, and with the counters side by side, so
// that one load tells whether both are 0.
struct alignas(64) sequence_state_fields {
    err_printer printer;
    std::int32_t pass_count;
    std::int32_t reported_count;
};

VETRO_INTERNAL_BEGIN
extern sequence_state_fields sequence_state;
VETRO_INTERNAL_END

inline constexpr err_printer &active_err_printf = sequence_state.printer;      // null until a caller sets one
inline constexpr std::int32_t &err_pass_count = sequence_state.pass_count;     // failing rules met by the running pass
inline constexpr std::int32_t &err_reported_count = sequence_state.reported_count;  // failures reported in the sequence

// The state is stored to only where it changes, so that a call that finds
// it as it leaves it writes to none of the library's memory.
template <typename T>
inline void store_if_changed(T &variable, T value) {
    if (variable != value) [[unlikely]]
        variable = value;
}

// Starts a fresh sequence: empty message buffer, both counters 0.
inline void start_sequence() {
    report::clear_last_err();
    static_assert(offsetof(sequence_state_fields, reported_count) ==
                  offsetof(sequence_state_fields, pass_count) + sizeof(std::int32_t));
    std::uint64_t counters;
    std::memcpy(&counters, reinterpret_cast<const unsigned char *>(&sequence_state) +
                               offsetof(sequence_state_fields, pass_count), sizeof counters);
    if (counters != 0) [[unlikely]] {
        err_reported_count = 0;
        err_pass_count = 0;
    }
}

}  // namespace vetro::crosscheck

#endif
