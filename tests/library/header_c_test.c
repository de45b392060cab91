/* The public header as a C translation unit: its layout checks compile here
 * too, and the C compiler's view of the records is handed to the C++ tests. */
#include "vetro.h"

size_t vetro_c_view_of_layout(size_t index) {
    const size_t view[] = {
        sizeof(mpeg_v_settings), sizeof(mpeg_a_settings), sizeof(mpeg_m_settings),
        sizeof(mpeg_all_settings), offsetof(mpeg_v_settings, alt_bit_rate),
        offsetof(mpeg_m_settings, user_mux_rate), offsetof(mpeg_all_settings, sample_rate),
    };
    return index < sizeof view / sizeof view[0] ? view[index] : 0;
}
