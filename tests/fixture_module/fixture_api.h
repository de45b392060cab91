/* The control side of the fixture encoder modules: one source built as each
 * of the five modules, in variants that leave out an entry. A test scripts a
 * module's check result and error text and hears of every call. */
#ifndef VETRO_TESTS_FIXTURE_API_H
#define VETRO_TESTS_FIXTURE_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum fixture_entry { fixture_check_entry = 0, fixture_error_text_entry = 1 };

typedef struct fixture_call {
    const char *module;        /* the module's entry prefix, e.g. "norvPic" */
    int entry;                 /* enum fixture_entry */
    const void *record;        /* the record pointer the check was given */
    int32_t record_size;       /* bytes of it copied into `bytes` */
    unsigned char bytes[877];  /* the record as the check saw it */
    int32_t video_type;        /* audio modules only */
    int32_t sample_rate;       /* audio modules only */
    int32_t past_size;         /* bytes of `past` read: 12 for the multiplexer, else 0 */
    unsigned char past[12];    /* what follows the record: bytes 1021 to 1032 of the combined one */
} fixture_call;

typedef void (*fixture_observer)(const fixture_call *call);

/* Exported by every fixture module as "fixture_configure": the check's
 * result, the error text returned (may be NULL; the pointer is kept, not
 * the text), and who hears of each call (may be NULL). */
typedef void (*fixture_configure_fn)(int32_t check_result, const char *error_text,
                                     fixture_observer observer);

#ifdef __cplusplus
}
#endif

#endif
