// No export touches the heap. Every operator new is counted, and on glibc
// (outside the sanitizers, which own malloc) so is every malloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "modules/module_table.h"
#include "support/jobs.h"
#include "vetro.h"

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Counts for the whole process, googletest included, so the tests only use differences between two
// readings.
std::atomic<long> heap_calls{0};
}

// malloc(0) may return null, which would be taken for exhausted memory, so a request for 0 bytes
// asks for 1.
void *operator new(std::size_t size) {
    ++heap_calls;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array is not counted twice here.
void *operator new[](std::size_t size) { return operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Tells the counter's own test below that malloc is counted as well.
#define VETRO_COUNT_MALLOC 1
extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
// Forwards to glibc's own name for its allocator, as calling malloc here would recurse. free is
// left alone because the blocks are still glibc's.
extern "C" void *malloc(std::size_t size) {
    ++heap_calls;
    return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t n, std::size_t size) {
    ++heap_calls;
    return __libc_calloc(n, size);
}
extern "C" void *realloc(void *p, std::size_t size) {
    ++heap_calls;
    return __libc_realloc(p, size);
}
#endif

namespace {

using namespace vetro::modules;

std::int32_t accept_video(const mpeg_v_settings *) { return 0; }
std::int32_t accept_mux(const mpeg_m_settings *) { return 0; }
// A result other than 0 is a refusal, which gives the library a reason to fetch refusal_text.
std::int32_t refuse_audio(const mpeg_a_settings *, std::int32_t, std::int32_t) { return 9; }
// The %d would be taken for a conversion if this text were ever used as a format string.
const char *refusal_text() { return "refused with 100%d certainty"; }
int quiet_printer(const char *, ...) { return 0; }
err_printer resolve(const char *) { return quiet_printer; }

TEST(Allocation, NoExportAllocates) {
    // Only its address matters, as a handle that is not null.
    int handle;
    module_table[video_module] = {&handle, reinterpret_cast<module_entry>(accept_video), nullptr};
    module_table[mux_module] = {&handle, reinterpret_cast<module_entry>(accept_mux), nullptr};
    module_table[mpeg_audio_module] = {&handle, reinterpret_cast<module_entry>(refuse_audio),
                                       reinterpret_cast<module_entry>(refusal_text)};

    // The records are built before the first reading, so whatever building them allocates is not
    // counted.
    const auto pass = vetro_test::dvd_job().record();
    const auto fail = vetro_test::with(vetro_test::svcd_job(), [](auto &j) {
        j.mux_type = 1;
        j.video_rate = 2700000.0;
    }).record();
    const auto mpeg_audio = vetro_test::with(vetro_test::vcd_job(), [](auto &j) { j.audio_type = 1; }).record();

    const long before = heap_calls.load();
    vetroGetLastErrString();
    vetroAllCrossCheck(&pass);
    vetroAllCrossCheck(&fail);
    vetroAllCrossCheck(nullptr);
    vetroCrossCheck(&fail.video, &fail.audio, &fail.mux);
    vetroCrossCheck(&fail.video, nullptr, nullptr);
    // Runs the reports once without a resolver and once with one that hands out quiet_printer for
    // any name.
    for (printer_resolver r : {printer_resolver{nullptr}, printer_resolver{resolve}}) {
        int reports = 0;
        for (std::int32_t code = vetroAllCrossCheckFirst(r, &fail); code != 0; code = vetroAllCrossCheckNext(&fail)) {
            // Bounds the loop, which would otherwise hang if Next never returned 0.
            if (++reports > 4) {
                ADD_FAILURE() << "the library reported more than four failures";
                break;
            }
        }
        vetroAllCrossCheckFirst(r, nullptr);
        vetroAllCrossCheckNext(nullptr);
    }
    vetroAllSettings(&pass);
    vetroAllSettings(&mpeg_audio);
    vetroAllSettings(nullptr);
    vetroSettings(&fail.video, &fail.audio, &fail.mux, 48000);
    vetroSettings(nullptr, nullptr, nullptr, 0);
    // Read before the expectation, because googletest may allocate.
    const long during = heap_calls.load() - before;

    // The rows point at a local variable and the table is global, so it is cleared before this
    // test returns.
    std::memset(module_table, 0, sizeof module_table);
    EXPECT_EQ(during, 0);
}

// The counter itself works, or the test above proves nothing.
TEST(Allocation, CounterSeesAllocations) {
    static int *volatile escaped;  // keeps the new from being elided
    const long before = heap_calls.load();
    escaped = new int(7);
    delete escaped;
#ifdef VETRO_COUNT_MALLOC
    std::free(std::malloc(16));
    // new int counts twice, in operator new and in the malloc it calls, and the direct malloc adds
    // the third.
    EXPECT_EQ(heap_calls.load() - before, 3);
#else
    EXPECT_EQ(heap_calls.load() - before, 1);
#endif
}

}  // namespace
