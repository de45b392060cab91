// vetroAllCrossCheckFirst and vetroAllCrossCheckNext: one failure per call,
// through the host's printer or the message buffer.
#include "crosscheck/cross_check_pass.h"
#include "crosscheck/crosscheck_state.h"
#include "crosscheck/messages.h"
#include "report/last_err.h"

using vetro::crosscheck::active_err_printf;
using vetro::report::buffer_err_printf;

extern "C" int32_t vetroAllCrossCheckFirst(printer_resolver resolver, const mpeg_all_settings *settings) {
    if (resolver != nullptr) {
        // The resolver is host code: it runs with no printer in use.
        active_err_printf = nullptr;
        active_err_printf = resolver("err_printf");
        if (active_err_printf == nullptr) active_err_printf = buffer_err_printf;
    } else {
        vetro::crosscheck::store_if_changed(active_err_printf, err_printer{buffer_err_printf});
    }
    if (settings == nullptr) {
        active_err_printf(vetro::crosscheck::messages::c006);
        return VETRO_RESULT_INVALID;
    }
    vetro::crosscheck::start_sequence();
    return vetro::crosscheck::cross_check_pass(vetro::records::combined_view(settings));
}

extern "C" int32_t vetroAllCrossCheckNext(const mpeg_all_settings *settings) {
    if (active_err_printf == nullptr) active_err_printf = buffer_err_printf;
    if (settings == nullptr) {
        active_err_printf(vetro::crosscheck::messages::c006);
        return VETRO_RESULT_INVALID;
    }
    // The pass numbers its failures afresh and reports the first one the
    // sequence has not reported yet.
    vetro::crosscheck::store_if_changed(vetro::crosscheck::err_pass_count, 0);
    return vetro::crosscheck::cross_check_pass(vetro::records::combined_view(settings));
}
