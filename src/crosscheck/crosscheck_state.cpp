#include "crosscheck/crosscheck_state.h"

#include "report/last_err.h"

namespace vetro::crosscheck {

constinit err_printer active_err_printf = nullptr;
constinit std::int32_t err_pass_count = 0;
constinit std::int32_t err_reported_count = 0;

void start_sequence() {
    report::clear_last_err();
    err_reported_count = 0;
    err_pass_count = 0;
}

}  // namespace vetro::crosscheck
