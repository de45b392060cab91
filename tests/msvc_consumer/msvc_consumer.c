/* A Windows host built with Microsoft's conventions and no C runtime:
 * imports vetroAllCrossCheck and vetroGetLastErrString by name through
 * vetro.lib, binds the same check by ordinal, and prints what both answer. */
#include <stddef.h>
#include <stdint.h>

#include "vetro.h"

/* The few kernel32 entries it needs, as the Windows SDK declares them. */
typedef void *HANDLE;
typedef intptr_t (*FARPROC)(void);
#define STD_OUTPUT_HANDLE ((uint32_t)-11)
__declspec(dllimport) HANDLE GetStdHandle(uint32_t which);
__declspec(dllimport) int WriteFile(HANDLE file, const void *data, uint32_t size, uint32_t *written, void *overlapped);
__declspec(dllimport) HANDLE GetModuleHandleA(const char *name);
__declspec(dllimport) FARPROC GetProcAddress(HANDLE module, const char *name);
__declspec(noreturn) __declspec(dllimport) void ExitProcess(unsigned code);

/* What the C runtime would give: the compiler asks for both. */
int _fltused = 0;
void *memset(void *target, int value, size_t size)
{
    volatile unsigned char *p = (volatile unsigned char *)target;
    while (size-- > 0)
        *p++ = (unsigned char)value;
    return target;
}

static void print(const char *text)
{
    uint32_t length = 0, written = 0;
    while (text[length] != '\0')
        ++length;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, NULL);
}

static void print_hex(uint32_t value)
{
    char text[11] = "0x";
    int shift, n = 2, started = 0;
    for (shift = 28; shift >= 0; shift -= 4) {
        unsigned digit = (value >> shift) & 0xFu;
        if (digit != 0 || started || shift == 0) {
            text[n++] = "0123456789ABCDEF"[digit];
            started = 1;
        }
    }
    text[n] = '\0';
    print(text);
}

void start(void)
{
    mpeg_all_settings job = {0};
    vetro_all_cross_check_fn by_ordinal;
    int32_t named, numbered;

    job.video.video_type = VETRO_VIDEO_DVD;
    job.video.rate_mode = VETRO_RATE_MODE_BIT_RATE;
    job.video.bit_rate = 8000000.0;
    job.audio.audio_type = VETRO_AUDIO_AC3;
    job.audio.ac3_rate_index = 15;
    job.mux.mux_type = VETRO_MUX_DVD;
    job.mux.pack_size = 2048;
    job.mux.packets_per_pack = 1;
    job.mux.user_mux_rate = 25200;
    named = vetroAllCrossCheck(&job);
    print("by name: ");
    print_hex((uint32_t)named);
    print("\n");

    by_ordinal = (vetro_all_cross_check_fn)(void (*)(void))GetProcAddress(
        GetModuleHandleA("vetro.dll"), (const char *)(uintptr_t)VETRO_ORDINAL_ALL_CROSS_CHECK);
    if (by_ordinal == NULL) {
        print("no export at the ordinal\n");
        ExitProcess(1);
    }
    job.mux.user_mux_rate = 21497;
    numbered = by_ordinal(&job);
    print("by ordinal: ");
    print_hex((uint32_t)numbered);
    print(" ");
    print(vetroGetLastErrString());
    print("\n");
    ExitProcess(named == VETRO_RESULT_OK && numbered == VETRO_RESULT_BITRATE_TOO_HIGH ? 0 : 1);
}
