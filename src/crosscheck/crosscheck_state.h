// Process-wide state of the cross-check: the printer in use and the two
// counters that decide which failure a pass reports.
#ifndef VETRO_CROSSCHECK_CROSSCHECK_STATE_H
#define VETRO_CROSSCHECK_CROSSCHECK_STATE_H

#include <cstdint>

#include "report/last_err.h"
#include "vetro.h"

#include "vetro_internal.h"

namespace vetro::crosscheck {

VETRO_INTERNAL_BEGIN
extern err_printer active_err_printf;   // null until a caller sets one
extern std::int32_t err_pass_count;     // failing rules met by the running pass
extern std::int32_t err_reported_count; // failures reported in the sequence
VETRO_INTERNAL_END

// Starts a fresh sequence: empty message buffer, both counters 0.
inline void start_sequence() {
    report::clear_last_err();
    err_reported_count = 0;
    err_pass_count = 0;
}

}  // namespace vetro::crosscheck

#endif
