/*
 * vetro: cross-checks the settings of one MPEG encoding job (video, audio,
 * multiplexer) and tells the host whether they can be produced as configured.
 *
 * ABI rules
 *  - Every export is a plain C function with an undecorated name; on Windows
 *    the DLL exports them by ordinal too (1 vetroSettings .. 7
 *    vetroAllCrossCheckNext). Ordinals are never renumbered.
 *  - Records are packed to 1 byte and little-endian; fields lie at unaligned
 *    offsets. The library only reads the records a host passes and never keeps
 *    a pointer into them after a call returns.
 *  - A result is a signed 32-bit code: 0 accepted, anything else a refusal
 *    (VETRO_RESULT_* below). The reason is a text in one process-wide buffer
 *    owned by the library (vetroGetLastErrString); it changes in place with
 *    the next call that writes it.
 *  - Nothing is locked: calls must not overlap, from any thread, and there is
 *    one failure-iteration sequence per process. No call allocates memory or
 *    lets an exception escape.
 */
#ifndef VETRO_H
#define VETRO_H

#include <stddef.h>
#include <stdint.h>

/* ---- Version -------------------------------------------------------------
 * The release this header belongs to; the DLL's version resource and the
 * shared object's soname carry the same numbers. */
#define VETRO_VERSION_MAJOR 1
#define VETRO_VERSION_MINOR 0
#define VETRO_VERSION_PATCH 0
#define VETRO_VERSION_STRING "1.0.0"

#if defined(VETRO_BUILDING) && defined(VETRO_STATIC)
#error "Define VETRO_BUILDING (building the library) or VETRO_STATIC (linking its objects), not both."
#endif

/* The export table of the DLL comes from its .def file, so building it needs
 * no decoration; users of the DLL import. On ELF only these names are visible. */
#if defined(_WIN32)
#if defined(VETRO_BUILDING) || defined(VETRO_STATIC)
#define VETRO_API
#else
#define VETRO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VETRO_API __attribute__((visibility("default")))
#else
#define VETRO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Settings records ------------------------------------------------------
 * Only the named fields are read by the library; the reserved bytes belong to
 * the encoder modules and are carried along unchanged. */
#pragma pack(push, 1)

typedef struct mpeg_v_settings {
    int32_t video_type;          /* 0 MPEG-1, 1 VCD, 2 MPEG-2, 3 SVCD, 4 DVD */
    uint8_t reserved_4[60];
    double bit_rate;             /* bit/s, used when rate_mode is 1 */
    uint8_t reserved_72[16];
    int32_t rate_mode;           /* 1 selects bit_rate, else alt_bit_rate */
    uint8_t reserved_92[729];
    double alt_bit_rate;         /* bit/s, used when rate_mode is not 1 */
    uint8_t reserved_829[48];
} mpeg_v_settings;

typedef struct mpeg_a_settings {
    int32_t channel_flag;        /* PCM: non-zero 32 bits per sample period, 0 16 */
    int32_t audio_type;          /* 1..3 MPEG-1 Layer I..III, 4 PCM, 5 AC-3, else none */
    int32_t ac3_rate_index;      /* AC-3: 0..18, 32..640 kbit/s */
    int32_t bitrate_index;       /* MPEG-1 audio: 0..14 of the layer's table */
    uint8_t reserved_16[20];
} mpeg_a_settings;

typedef struct mpeg_m_settings {
    uint8_t reserved_0[16];
    uint32_t pack_size;          /* bytes in one pack */
    uint32_t packets_per_pack;   /* packets in one pack */
    uint8_t reserved_24[20];
    int32_t mux_type;            /* codes of video_type; 7 switches the cross-check off */
    uint8_t reserved_48[8];
    int32_t align_sequence_headers; /* non-zero: sequence headers aligned */
    int32_t user_mux_rate;       /* units of 400 bit/s; 0 means no requirement */
    uint8_t reserved_64[44];
} mpeg_m_settings;

typedef struct mpeg_all_settings {
    mpeg_v_settings video;       /* offset 0: a pointer to the record is one to its video part */
    mpeg_a_settings audio;       /* offset 877 */
    mpeg_m_settings mux;         /* offset 913 */
    uint8_t reserved_1021[8];    /* neither read nor written by the library */
    int32_t sample_rate;         /* Hz; read for PCM audio and passed to the audio module */
} mpeg_all_settings;

#pragma pack(pop)

/* ---- Layout checks, from C89 and C++98 on -------------------------------- */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define VETRO_LAYOUT_ASSERT(name, cond) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VETRO_LAYOUT_ASSERT(name, cond) _Static_assert(cond, #name)
#else
#define VETRO_LAYOUT_ASSERT(name, cond) typedef char vetro_layout_##name[(cond) ? 1 : -1]
#endif

VETRO_LAYOUT_ASSERT(v_size, sizeof(mpeg_v_settings) == 877);
VETRO_LAYOUT_ASSERT(v_video_type, offsetof(mpeg_v_settings, video_type) == 0);
VETRO_LAYOUT_ASSERT(v_bit_rate, offsetof(mpeg_v_settings, bit_rate) == 64);
VETRO_LAYOUT_ASSERT(v_rate_mode, offsetof(mpeg_v_settings, rate_mode) == 88);
VETRO_LAYOUT_ASSERT(v_alt_bit_rate, offsetof(mpeg_v_settings, alt_bit_rate) == 821);
VETRO_LAYOUT_ASSERT(a_size, sizeof(mpeg_a_settings) == 36);
VETRO_LAYOUT_ASSERT(a_channel_flag, offsetof(mpeg_a_settings, channel_flag) == 0);
VETRO_LAYOUT_ASSERT(a_audio_type, offsetof(mpeg_a_settings, audio_type) == 4);
VETRO_LAYOUT_ASSERT(a_ac3_rate_index, offsetof(mpeg_a_settings, ac3_rate_index) == 8);
VETRO_LAYOUT_ASSERT(a_bitrate_index, offsetof(mpeg_a_settings, bitrate_index) == 12);
VETRO_LAYOUT_ASSERT(m_size, sizeof(mpeg_m_settings) == 108);
VETRO_LAYOUT_ASSERT(m_pack_size, offsetof(mpeg_m_settings, pack_size) == 16);
VETRO_LAYOUT_ASSERT(m_packets_per_pack, offsetof(mpeg_m_settings, packets_per_pack) == 20);
VETRO_LAYOUT_ASSERT(m_mux_type, offsetof(mpeg_m_settings, mux_type) == 44);
VETRO_LAYOUT_ASSERT(m_align_sequence_headers, offsetof(mpeg_m_settings, align_sequence_headers) == 56);
VETRO_LAYOUT_ASSERT(m_user_mux_rate, offsetof(mpeg_m_settings, user_mux_rate) == 60);
VETRO_LAYOUT_ASSERT(all_size, sizeof(mpeg_all_settings) == 1033);
VETRO_LAYOUT_ASSERT(all_video, offsetof(mpeg_all_settings, video) == 0);
VETRO_LAYOUT_ASSERT(all_audio, offsetof(mpeg_all_settings, audio) == 877);
VETRO_LAYOUT_ASSERT(all_mux, offsetof(mpeg_all_settings, mux) == 913);
VETRO_LAYOUT_ASSERT(all_reserved, offsetof(mpeg_all_settings, reserved_1021) == 1021);
VETRO_LAYOUT_ASSERT(all_sample_rate, offsetof(mpeg_all_settings, sample_rate) == 1029);

/* ---- Type codes ------------------------------------------------------------
 * video_type: the kind of video, which also picks the multiplex layout the
 * cross-check counts (MPEG-1 for 0 and 1, MPEG-2 for 2 to 4). */
#define VETRO_VIDEO_MPEG1 0          /* MPEG-1 other than VCD */
#define VETRO_VIDEO_VCD 1
#define VETRO_VIDEO_MPEG2 2          /* MPEG-2 other than SVCD and DVD */
#define VETRO_VIDEO_SVCD 3
#define VETRO_VIDEO_DVD 4

/* audio_type; any other value means no audio. */
#define VETRO_AUDIO_NONE 0
#define VETRO_AUDIO_MPEG_LAYER1 1    /* MPEG-1 audio Layer I, rate by bitrate_index */
#define VETRO_AUDIO_MPEG_LAYER2 2    /* Layer II */
#define VETRO_AUDIO_MPEG_LAYER3 3    /* Layer III (asks no encoder module) */
#define VETRO_AUDIO_PCM 4            /* 16 or 32 bits per sample period (channel_flag) */
#define VETRO_AUDIO_AC3 5            /* rate by ac3_rate_index */

/* mux_type: the codes of video_type, and one that turns the cross-check off.
 * Other values below 2 count as MPEG-1 multiplexes, 2 or more as MPEG-2. */
#define VETRO_MUX_MPEG1 0
#define VETRO_MUX_VCD 1
#define VETRO_MUX_MPEG2 2
#define VETRO_MUX_SVCD 3
#define VETRO_MUX_DVD 4
#define VETRO_MUX_CROSS_CHECK_OFF 7  /* the cross-check accepts the record at once */

/* rate_mode 1 takes the video rate from bit_rate, any other from alt_bit_rate. */
#define VETRO_RATE_MODE_BIT_RATE 1

/* user_mux_rate counts units of this many bit/s (50 bytes/s). */
#define VETRO_MUX_RATE_UNIT_BITS 400

/* ---- Audio rate tables ---------------------------------------------------
 * The rates the cross-check counts, in kbit/s by index, as initializer lists
 * from which a host builds its own arrays:
 *
 *     static const int32_t layer_rates[3][VETRO_MPEG_AUDIO_RATE_COUNT] =
 *         VETRO_MPEG_AUDIO_KBIT_RATES;
 *
 * MPEG-1 audio: ISO/IEC 11172-3 bitrate_index 0..14 for Layer I, II, III
 * (rows 0, 1, 2); index 0, free format, counts as 0. AC-3: the ATSC A/52
 * nominal rates by ac3_rate_index (frmsizecod / 2). An index outside its
 * table counts as an audio rate of 0. */
#define VETRO_MPEG_AUDIO_RATE_COUNT 15
#define VETRO_MPEG_AUDIO_KBIT_RATES                                               \
    {                                                                             \
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},   \
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},      \
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}        \
    }
#define VETRO_AC3_RATE_COUNT 19
#define VETRO_AC3_KBIT_RATES                                                      \
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640}

/* ---- Result codes --------------------------------------------------------
 * An encoder module's own non-zero code is passed on unchanged and may equal
 * one of these; the message text then tells who refused. */
enum vetro_result {
    VETRO_RESULT_OK = 0,
    VETRO_RESULT_INVALID = 0x2,                  /* null record, or module check unavailable */
    VETRO_RESULT_MPEG2_MUX_REQUIRED = 0x8001A,   /* C000 */
    VETRO_RESULT_BITRATE_TOO_HIGH = 0x8001B,     /* C001 and C004 */
    VETRO_RESULT_VCD_MUX_REQUIRED = 0x407,       /* C002 */
    VETRO_RESULT_SVCD_MUX_REQUIRED = 0x2007,     /* C003 */
    VETRO_RESULT_DVD_MUX_REQUIRED = 0x10008      /* C005 */
};

/* ---- Host callbacks ------------------------------------------------------
 * A printer receives a message format whose only conversion is %d, followed
 * by one int argument per %d, in order. Its result is ignored. */
typedef int (*err_printer)(const char *format, ...);

/* Maps a function name to the host's function, or NULL. The library asks it
 * for "err_printf" only. */
typedef err_printer (*printer_resolver)(const char *name);

/* ---- Exports -------------------------------------------------------------
 * Ordinals of the DLL's export table, for hosts that bind by ordinal. */
#define VETRO_ORDINAL_SETTINGS 1
#define VETRO_ORDINAL_ALL_SETTINGS 2
#define VETRO_ORDINAL_GET_LAST_ERR_STRING 3
#define VETRO_ORDINAL_CROSS_CHECK 4
#define VETRO_ORDINAL_ALL_CROSS_CHECK 5
#define VETRO_ORDINAL_ALL_CROSS_CHECK_FIRST 6
#define VETRO_ORDINAL_ALL_CROSS_CHECK_NEXT 7

/* The type of each export, for hosts that bind at run time
 * (GetProcAddress, dlsym) instead of linking. */
typedef int32_t (*vetro_settings_fn)(const struct mpeg_v_settings *video,
                                     const struct mpeg_a_settings *audio,
                                     const struct mpeg_m_settings *mux, int32_t sample_rate);
typedef int32_t (*vetro_all_settings_fn)(const struct mpeg_all_settings *settings);
typedef const char *(*vetro_get_last_err_string_fn)(void);
typedef int32_t (*vetro_cross_check_fn)(const struct mpeg_v_settings *video,
                                        const struct mpeg_a_settings *audio,
                                        const struct mpeg_m_settings *mux);
typedef int32_t (*vetro_all_cross_check_fn)(const struct mpeg_all_settings *settings);
typedef int32_t (*vetro_all_cross_check_first_fn)(printer_resolver resolver,
                                                  const struct mpeg_all_settings *settings);
typedef int32_t (*vetro_all_cross_check_next_fn)(const struct mpeg_all_settings *settings);


/* Ordinal 3. The library's message buffer: 1024 bytes, NUL-terminated, empty
 * at load. The address is the same for as long as the library is loaded; the
 * text changes in place with the next call that writes a message. */
VETRO_API const char *vetroGetLastErrString(void);

/* Ordinal 5. Cross-checks a combined record and reports its first failing
 * rule (C000..C005) into the message buffer: 0 with the buffer emptied, or
 * the rule's code with its message. A null record gives 2 and "C006:Invalid
 * mpeg_all_settings parameter". Starts a fresh failure sequence through the
 * message buffer, which vetroAllCrossCheckNext can continue.
 *
 * Choices where the rules leave a value open:
 *  - bitrate_index outside 0..14 (Layer I..III) or ac3_rate_index outside
 *    0..18 (AC-3) count as an audio rate of 0;
 *  - packets_per_pack 0 gives a packet payload of 0, so the mux-rate rule
 *    C001 cannot fail (as for any payload of 0);
 *  - video_type outside 0..4 applies C001 alone, taking the video rate read
 *    as unsigned as the packet payload. */
VETRO_API int32_t vetroAllCrossCheck(const mpeg_all_settings *settings);

/* Ordinal 4. As vetroAllCrossCheck on a combined record assembled from the
 * three parts. A null part gives 2 with "Invalid mpeg_v_settings structure"
 * (or _a_, _m_; the first null one in that order) and leaves the failure
 * sequence alone. The parts give no sample rate, so sample_rate counts as 0
 * and PCM audio as 0 bit/s: a host with PCM audio passes a combined record
 * with sample_rate set instead. */
VETRO_API int32_t vetroCrossCheck(const mpeg_v_settings *video,
                                  const mpeg_a_settings *audio,
                                  const mpeg_m_settings *mux);

/* ---- Full validation -----------------------------------------------------
 * The library loads five encoder modules from its own directory when it is
 * attached to a process and releases them when it is detached: on Windows
 * norvpic.dll (video), norvweft.dll (multiplexer), norvtone.dll (MPEG audio),
 * norvraw.dll (PCM), norvsurr.dll (AC-3); on Linux libnorvpic.so and so on.
 * Each exports <Prefix>CheckSettings and <Prefix>GetLastErrString. A module
 * that cannot be loaded releases every module loaded before it; missing
 * modules never make the library's own load fail. When the library's own path
 * cannot be had or is 260 characters or longer, no module is loaded; a module
 * whose full path would not fit in 260 characters counts as one that cannot
 * be loaded. */

/* Ordinal 2. Asks the video module, then the audio module that audio_type
 * selects (1, 2 MPEG audio; 4 PCM; 5 AC-3; none for any other), then the
 * multiplexer module. The first refusal ends the call with that module's own
 * code and its text copied as it stands (cut at 1023 characters) into the
 * message buffer; a module whose check entry is unavailable gives 2 with its
 * text, or with the buffer unchanged when it has no text entry; a text entry
 * that returns NULL leaves the buffer empty. Such a call leaves a running
 * failure sequence alone. When every module accepts, the call goes on as
 * vetroAllCrossCheck. The modules get pointers into `settings` itself.
 * A NULL record gives 2 with "Invalid mpeg_all_settings structure". */
VETRO_API int32_t vetroAllSettings(const mpeg_all_settings *settings);

/* Ordinal 1. As vetroAllSettings on a combined record assembled from the
 * three parts and `sample_rate` (Hz); the modules get pointers into that
 * copy, never into the host's records. A null part gives 2 with "Invalid
 * mpeg_v_settings structure" (or _a_, _m_; the first null one). */
VETRO_API int32_t vetroSettings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                                const mpeg_m_settings *mux, int32_t sample_rate);

/* ---- Walking every failure ----------------------------------------------
 * A host that wants every cross-check failure of a record calls
 * vetroAllCrossCheckFirst once, then vetroAllCrossCheckNext with the same
 * record until it returns 0:
 *
 *     for (r = vetroAllCrossCheckFirst(resolve, &job); r != 0;
 *          r = vetroAllCrossCheckNext(&job))
 *         ...each failure was just handed to the printer, once...
 *
 * One sequence exists per process and nothing is locked: the printer in use
 * and the count of reported failures are process-wide, shared with
 * vetroAllCrossCheck (which starts a sequence through the message buffer
 * that vetroAllCrossCheckNext continues), and not thread-safe. A record
 * yields at most four failures (SVCD: C000, C001, C003, C004); the tag at the
 * start of each message tells C001 from C004, which share a code. */

/* Ordinal 6. Asks `resolver` (may be NULL) once for "err_printf" and makes
 * that the printer in use, or the message buffer when there is no resolver
 * or it returns NULL. With a record: empties the message buffer, starts a
 * fresh sequence and reports its first failure, returning its code, or 0.
 * With a NULL record: hands "C006:Invalid mpeg_all_settings parameter" to the
 * printer just chosen and returns 2; the sequence's count stays. */
VETRO_API int32_t vetroAllCrossCheckFirst(printer_resolver resolver,
                                          const mpeg_all_settings *settings);

/* Ordinal 7. Reports the next failure of the running sequence through the
 * printer in use (the message buffer if none was chosen since load) and
 * returns its code; 0 when none is left, and for ever after on the same
 * record, leaving the buffer as it was. Never empties the buffer and never
 * calls the resolver. A NULL record: C006 through the printer in use, 2. */
VETRO_API int32_t vetroAllCrossCheckNext(const mpeg_all_settings *settings);

#ifdef __cplusplus
}
#endif

#endif /* VETRO_H */
