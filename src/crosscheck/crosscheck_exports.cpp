// vetroAllCrossCheck and vetroCrossCheck: one pass, first failure into the
// message buffer.
#include "crosscheck/cross_check_pass.h"
#include "crosscheck/crosscheck_state.h"
#include "crosscheck/messages.h"
#include "records/record_view.h"
#include "report/argument_messages.h"
#include "report/last_err.h"

using vetro::report::buffer_err_printf;

extern "C" int32_t vetroAllCrossCheck(const mpeg_all_settings *settings) {
    if (settings == nullptr) {
        vetro::crosscheck::active_err_printf = buffer_err_printf;
        buffer_err_printf(vetro::crosscheck::messages::c006);
        return VETRO_RESULT_INVALID;
    }
    return vetro::crosscheck::all_cross_check(vetro::records::combined_view(settings));
}

extern "C" int32_t vetroCrossCheck(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                                   const mpeg_m_settings *mux) {
    if (const char *refusal = vetro::report::messages::null_part_message(video, audio, mux)) {
        buffer_err_printf(refusal);
        return VETRO_RESULT_INVALID;
    }
    // The rules read the parts where they are, as a combined record assembled
    // from them would hold them: the sample rate the caller cannot give is 0.
    return vetro::crosscheck::all_cross_check(vetro::records::parts_view(video, audio, mux, 0));
}
