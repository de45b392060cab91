#include "crosscheck/crosscheck_state.h"

namespace vetro::crosscheck {

constinit err_printer active_err_printf = nullptr;
constinit std::int32_t err_pass_count = 0;
constinit std::int32_t err_reported_count = 0;

}  // namespace vetro::crosscheck
