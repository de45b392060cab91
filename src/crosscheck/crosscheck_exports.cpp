// vetroAllCrossCheck and vetroCrossCheck: one pass, first failure into the
// message buffer.
#include "crosscheck/cross_check_pass.h"
#include "crosscheck/crosscheck_state.h"
#include "crosscheck/messages.h"
#include "records/build_all_settings.h"
#include "report/argument_messages.h"
#include "report/last_err.h"

using vetro::crosscheck::active_err_printf;
using vetro::report::buffer_err_printf;

extern "C" int32_t vetroAllCrossCheck(const mpeg_all_settings *settings) {
    active_err_printf = buffer_err_printf;
    if (settings == nullptr) {
        buffer_err_printf(vetro::crosscheck::messages::c006);
        return VETRO_RESULT_INVALID;
    }
    vetro::crosscheck::start_sequence();
    return vetro::crosscheck::cross_check_pass(settings);
}

extern "C" int32_t vetroCrossCheck(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                                   const mpeg_m_settings *mux) {
    if (const char *refusal = vetro::report::messages::null_part_message(video, audio, mux)) {
        buffer_err_printf(refusal);
        return VETRO_RESULT_INVALID;
    }
    // Zero-filled, so the sample rate the caller cannot give reads as 0.
    mpeg_all_settings combined{};
    vetro::records::build_all_settings(video, audio, mux, std::nullopt, &combined);
    return vetroAllCrossCheck(&combined);
}
