/* The public header alone, compiled as every C and C++ standard a host may
 * use (header_standards.cpp compiles this file as C++). */
#include "vetro.h"

int vetro_header_standards_check(void);
int vetro_header_standards_check(void)
{
    static const int32_t layers[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
    static const int32_t ac3[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;
    vetro_all_cross_check_fn check = 0;
    return (int)(layers[1][11] + ac3[15]) + (check == 0 ? VETRO_MUX_CROSS_CHECK_OFF : 0);
}
