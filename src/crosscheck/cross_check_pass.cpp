#include "crosscheck/cross_check_pass.h"

namespace vetro::crosscheck {

namespace pass_detail {
namespace {

// Counts a failing rule and reports it when the sequence has not reported it
// yet. True means the pass ends with the rule's code. The message buffer's
// own printer is written to directly, without a variadic call.
template <const char *Format, typename... Args>
bool count_failure(Args... args) {
    err_pass_count = wrap_add(err_pass_count, 1);
    if (err_pass_count <= err_reported_count) return false;
    err_reported_count = err_pass_count;
    if (active_err_printf == report::buffer_err_printf)
        report::write_rule_message<Format>(args...);
    else
        active_err_printf(Format, static_cast<int>(args)...);
    return true;
}

}  // namespace

std::int32_t report_failures(unsigned failing, std::int32_t video_rate, std::int32_t audio_rate,
                             std::int32_t user_mux_rate) {
    struct {
        std::int32_t video_rate, audio_rate, user_mux_rate;
    } const v{video_rate, audio_rate, user_mux_rate};
    if ((failing & fails_c000) != 0 && count_failure<messages::c000>()) return VETRO_RESULT_MPEG2_MUX_REQUIRED;
    if ((failing & fails_c001) != 0 &&
        count_failure<messages::c001>(v.video_rate, v.audio_rate, wrap_mul(v.user_mux_rate, bits_per_mux_rate_unit)))
        return VETRO_RESULT_BITRATE_TOO_HIGH;
    if ((failing & fails_c002) != 0 && count_failure<messages::c002>()) return VETRO_RESULT_VCD_MUX_REQUIRED;
    if ((failing & fails_c003) != 0 && count_failure<messages::c003>()) return VETRO_RESULT_SVCD_MUX_REQUIRED;
    if ((failing & fails_c004) != 0 && count_failure<messages::c004>(v.video_rate, v.audio_rate))
        return VETRO_RESULT_BITRATE_TOO_HIGH;
    if ((failing & fails_c005) != 0 && count_failure<messages::c005>()) return VETRO_RESULT_DVD_MUX_REQUIRED;
    return VETRO_RESULT_OK;
}

}  // namespace pass_detail

std::int32_t audio_rate_of(const mpeg_all_settings *settings) {
    return pass_detail::audio_rate_in(records::combined_view(settings));
}

std::int32_t video_rate_of(const mpeg_all_settings *settings) {
    return pass_detail::video_rate_in(records::combined_view(settings));
}

}  // namespace vetro::crosscheck
