// The library's exports as vetro-check binds them at run time.
#ifndef VETRO_CHECK_LIBRARY_ENTRIES_H
#define VETRO_CHECK_LIBRARY_ENTRIES_H

#include "vetro.h"

namespace vetro_check {

struct library_entries {
    vetro_settings_fn settings;
    vetro_get_last_err_string_fn last_err;
    vetro_all_cross_check_fn all_cross_check;
    vetro_all_cross_check_first_fn first;
    vetro_all_cross_check_next_fn next;
};

// A record has at most four cross-check failures (SVCD: C000, C001, C003,
// C004); a library that reports a fifth is faulty.
inline constexpr int max_failures = 4;
inline constexpr char too_many_failures[] = "the library reported more than four failures";

}  // namespace vetro_check

#endif
