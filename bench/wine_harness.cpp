// The cost of the exports on the product's own platform: vetro.dll under
// Windows (Wine here), bound by ordinal through GetProcAddress as a host
// binds it, timed with QueryPerformanceCounter, each figure the minimum of
// N repetitions, less the loop's own. Against the same work:
//   failing vetroAllCrossCheck         <= 0.3x msvcrt's _snprintf of its message
// and, shown beside it, each passing job and the mixed stream against the
// frozen rules inline, and the four-failure walk against its first call.
// --enforce exits 1 when the target is missed.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench_jobs.h"
#include "frozen_rules.h"
#include "vetro.h"

namespace {

// The empty asm claims to read and rewrite the value in a register, so the compiler must have it
// computed at this point and can assume nothing about it afterwards. It emits no instruction of
// its own. The type must fit a general register, as the ints and pointers passed here do.
template <typename T>
inline void keep(T &value) {
    asm volatile("" : "+r"(value));
}

// Each figure rests on 15 x 20000 = 300,000 calls. The table heading in main spells out the 15, so
// the two must change together.
constexpr int repetitions = 15;
constexpr long calls = 20000;

double ticks_per_ns() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e9;
}

// The minimum over the repetitions of ns per call of `body`.
template <typename Body>
double min_ns(Body body) {
    // Set before the counter is first read, so the frequency query never falls inside a timed
    // span. At 10 MHz it is 0.01 ticks per ns, and 40,000 ticks over 20,000 calls come to 200 ns
    // per call.
    static const double per_ns = ticks_per_ns();
    double best = 1e300;
    for (int rep = 0; rep < repetitions; ++rep) {
        LARGE_INTEGER start, stop;
        QueryPerformanceCounter(&start);
        // The index goes to the body so that the mixed stream can step through its records; the
        // other bodies ignore it.
        for (long i = 0; i < calls; ++i) body(i);
        QueryPerformanceCounter(&stop);
        const double ns = static_cast<double>(stop.QuadPart - start.QuadPart) / per_ns / calls;
        if (ns < best) best = ns;
    }
    return best;
}

int null_printer(const char *, ...) { return 0; }
// Gives the same silent printer whatever string it is asked for, so walking the failures puts no
// console output into the timing.
err_printer resolve_null_printer(const char *) { return null_printer; }

typedef int (*snprintf_fn)(char *, size_t, const char *, ...);

template <typename Fn>
Fn bind(HMODULE module, int ordinal) {
    // MAKEINTRESOURCEA carries the ordinal in the pointer argument, which makes GetProcAddress
    // look up by number instead of by name. A missing ordinal comes back as null, and main tests
    // for that before the first call.
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

// Sticky: one missed limit keeps it true for the rest of the run, and main turns it into the exit
// code.
bool failed = false;
void report(const char *what, double ns, double against, double limit) {
    const double ratio = ns / against;
    // A limit of 0 marks a row that is only shown and cannot fail the run. With a limit of 0.3, 30
    // ns against 120 ns gives 0.25 and is met.
    if (limit > 0.0) {
        const bool ok = ratio <= limit;
        failed = failed || !ok;
        std::printf("%-48s %9.2f %9.2f %7.2f %6.2fx %s\n", what, ns, against, ratio, limit, ok ? "met" : "MISSED");
    } else {
        std::printf("%-48s %9.2f %9.2f %7.2f\n", what, ns, against, ratio);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The flag counts only as the first argument. Exit code 2 means the set-up failed, with or
    // without it.
    const bool enforce = argc > 1 && std::strcmp(argv[1], "--enforce") == 0;
    HMODULE library = LoadLibraryA("vetro.dll");
    HMODULE msvcrt = LoadLibraryA("msvcrt.dll");
    if (library == nullptr || msvcrt == nullptr) {
        std::fprintf(stderr, "vetro.dll or msvcrt.dll cannot be loaded\n");
        return 2;
    }
    const auto all_cross_check = bind<vetro_all_cross_check_fn>(library, VETRO_ORDINAL_ALL_CROSS_CHECK);
    const auto first = bind<vetro_all_cross_check_first_fn>(library, VETRO_ORDINAL_ALL_CROSS_CHECK_FIRST);
    const auto next = bind<vetro_all_cross_check_next_fn>(library, VETRO_ORDINAL_ALL_CROSS_CHECK_NEXT);
    const auto c_snprintf = reinterpret_cast<snprintf_fn>(reinterpret_cast<void *>(GetProcAddress(msvcrt, "_snprintf")));
    if (!all_cross_check || !first || !next || !c_snprintf) {
        std::fprintf(stderr, "an entry is missing\n");
        return 2;
    }

    static mpeg_all_settings records[bench::job_count];
    static const mpeg_all_settings *mixed[bench::stream_length];
    for (std::size_t j = 0; j < bench::job_count; ++j) {
        records[j] = bench::record_of(bench::jobs[j].fields);
        // Both implementations must accept every job before anything is timed. The timings below
        // rely on it, because they OR the results into sink and expect it to stay 0.
        if (all_cross_check(&records[j]) != 0 || frozen::failing_rules(frozen::view(&records[j])) != 0) {
            std::fprintf(stderr, "the %s job does not pass\n", bench::jobs[j].name);
            return 2;
        }
    }
    bench::mix(records, mixed);
    const mpeg_all_settings failing = bench::failing_dvd(), four = bench::four_failures();
    // Checks the exact codes, so the failing timings below are known to measure these refusals and
    // not some other path.
    if (all_cross_check(&failing) != VETRO_RESULT_BITRATE_TOO_HIGH ||
        first(resolve_null_printer, &four) != VETRO_RESULT_MPEG2_MUX_REQUIRED) {
        std::fprintf(stderr, "the failing records do not fail\n");
        return 2;
    }

    int sink = 0;
    // The bare cost of the loop and one keep, subtracted from each figure that uses a fixed
    // record.
    const double loop = min_ns([&](long) { keep(sink); });
    // The mixed stream has its own baseline because choosing a record costs a remainder and a load
    // on each call, which the plain loop does not have.
    const double mixed_loop = min_ns([&](long i) {
        const mpeg_all_settings *r = mixed[i % bench::stream_length];
        keep(r);
    });
    std::printf("%-48s %9s %9s %7s %7s\n", "ns per call, minimum of 15", "measured", "against", "ratio", "limit");
    for (std::size_t j = 0; j < bench::job_count; ++j) {
        const mpeg_all_settings *r = &records[j];
        const double lib = min_ns([&](long) {
            // Hides the pointer from the compiler. Without it the inlined rules below, run on the
            // same record each time, could be worked out once and moved out of the loop.
            keep(r);
            sink |= all_cross_check(r);
        }) - loop;
        const double ref = min_ns([&](long) {
            keep(r);
            sink |= static_cast<int>(frozen::failing_rules(frozen::view(r)));
            // Forces the inlined result to exist on each pass; the library call needs no such
            // step, since it goes through a function pointer.
            keep(sink);
        }) - loop;
        char what[64];
        std::snprintf(what, sizeof what, "passing %s / frozen rules inline", bench::jobs[j].name);
        report(what, lib, ref, 0.0);
    }
    const double lib_mixed = min_ns([&](long i) { sink |= all_cross_check(mixed[i % bench::stream_length]); }) - mixed_loop;
    const double ref_mixed = min_ns([&](long i) {
        sink |= static_cast<int>(frozen::failing_rules(frozen::view(mixed[i % bench::stream_length])));
        keep(sink);
    }) - mixed_loop;
    report("passing mixed stream / frozen rules inline", lib_mixed, ref_mixed, 0.0);

    // Where the answers that are not 0 go.
    std::int32_t other = 0;
    const double failing_call = min_ns([&](long) {
        other = all_cross_check(&failing);
        keep(other);
    }) - loop;
    char text[1024];
    int video = 8000000, audio = 448000, mux = 8598800;
    const double printf_call = min_ns([&](long) {
        // Makes the first argument opaque on each pass, so the formatting call cannot be treated
        // as having constant input.
        keep(video);
        c_snprintf(text, sizeof text, "C001:Video (%d) and audio (%d) bitrates are too high for the User mux rate (%d)",
                   video, audio, mux);
        // Tells the compiler that the buffer's contents are read here, so the formatted text
        // counts as used.
        asm volatile("" : : "r"(text) : "memory");
    }) - loop;
    report("failing vetroAllCrossCheck / msvcrt _snprintf", failing_call, printf_call, 0.3);

    const double first_call = min_ns([&](long) {
        other = first(resolve_null_printer, &four);
        keep(other);
    }) - loop;
    const double walk = min_ns([&](long) {
        std::int32_t r = first(resolve_null_printer, &four);
        // With four failures, first returns one, three calls of next return the others and a
        // fourth returns 0. The bound of 8 ends the loop even if next never returns 0, and the
        // code left over then marks sink.
        for (int k = 0; r != 0 && k < 8; ++k) r = next(&four);
        sink |= r;  // 0 once the four are walked
    }) - loop;
    report("four-failure walk / its first call", walk, first_call, 0.0);

    if (sink != 0) std::printf("(the passing jobs were refused)\n");
    // A nonzero sink fails an enforced run even when the ratio is met, since the timings then did
    // not cover the work they claim to.
    return enforce && (failed || sink != 0) ? 1 : 0;
}
