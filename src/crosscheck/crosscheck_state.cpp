/*
 * Defines the cross-check's shared printer and counters, constant-initialized before any code
 * runs.
 */
#include "crosscheck/crosscheck_state.h"

namespace vetro::crosscheck {

constinit sequence_state_fields sequence_state = {nullptr, 0, 0};

}  // namespace vetro::crosscheck
