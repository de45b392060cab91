// Cost of the exports as a host calls them (a loaded copy of the library,
// built with the flags the DLL ships with, the five fixture modules beside
// it), against the floor of the same work:
//   passing vetroAllCrossCheck, each job and the mixed stream
//                                     <= 1.0x the frozen rules inline
//                                     <= 1.15x the current rules inline with
//                                        the state an export reads and stores
//   failing vetroAllCrossCheck        <= 0.25x a bare snprintf of its message
//   a four-failure First/Next walk    <= 5.5x its first call, a host printer that formats nothing
//   vetroCrossCheck                   <= 1.5x a passing vetroAllCrossCheck
//   vetroSettings                     <= 2x vetroAllSettings on the same job
//   a refusal with a 1023-character text <= 1.3x the module calls, memchr
//                                        and the C library's memcpy
// Times are the minimum of the repetitions (ten unless the command line
// sets --benchmark_repetitions), less the loop's own; the repetitions of
// all cases run interleaved in a shuffled order. Every case checks its
// results and is skipped with an error when they are not the expected ones.
// --vetro-enforce exits 1 when a ratio is missed; --vetro-iterations=N runs
// every case exactly N times (for counting instructions, see
// scripts/bench-instructions.sh, which holds the same ratios).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_jobs.h"
#include "fixture_module/fixture_api.h"
#include "frozen_pass.h"
#include "frozen_rules.h"
#include "support/test_directories.h"
#include "vetro.h"

namespace {

struct library {
    vetro_test::scoped_directory directory{"bench"};
    std::unique_ptr<vetro_test::host_library> handle;
    std::unique_ptr<vetro_test::host_library> video_module;
    vetro_settings_fn settings = nullptr;
    vetro_all_settings_fn all_settings = nullptr;
    vetro_cross_check_fn cross_check = nullptr;
    vetro_all_cross_check_fn all_cross_check = nullptr;
    vetro_all_cross_check_first_fn first = nullptr;
    vetro_all_cross_check_next_fn next = nullptr;
    fixture_configure_fn configure_video = nullptr;
    std::int32_t (*video_check)(const mpeg_v_settings *) = nullptr;
    const char *(*video_text)() = nullptr;

    library() {
        vetro_test::copy_modules(vetro_test::fixture_modules(), directory.path());
        handle = std::make_unique<vetro_test::host_library>(vetro_test::copy_built_library(directory.path()));
        settings = handle->get<vetro_settings_fn>(VETRO_ORDINAL_SETTINGS, "vetroSettings");
        all_settings = handle->get<vetro_all_settings_fn>(VETRO_ORDINAL_ALL_SETTINGS, "vetroAllSettings");
        cross_check = handle->get<vetro_cross_check_fn>(VETRO_ORDINAL_CROSS_CHECK, "vetroCrossCheck");
        all_cross_check = handle->get<vetro_all_cross_check_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK, "vetroAllCrossCheck");
        first = handle->get<vetro_all_cross_check_first_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK_FIRST, "vetroAllCrossCheckFirst");
        next = handle->get<vetro_all_cross_check_next_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK_NEXT, "vetroAllCrossCheckNext");
        // The module the library loaded, for scripting it and for the floor.
        video_module = std::make_unique<vetro_test::host_library>(directory.path() / vetro_test::module_file_name("norvpic"));
        configure_video = reinterpret_cast<fixture_configure_fn>(video_module->entry_by_name("fixture_configure"));
        video_check = reinterpret_cast<decltype(video_check)>(video_module->entry_by_name("norvPicCheckSettings"));
        video_text = reinterpret_cast<decltype(video_text)>(video_module->entry_by_name("norvPicGetLastErrString"));
        if (!settings || !all_settings || !cross_check || !all_cross_check || !first || !next || !configure_video ||
            !video_check || !video_text)
            std::abort();
    }
};

library &lib() {
    static library loaded;
    return loaded;
}

mpeg_all_settings job_records[bench::job_count];
const mpeg_all_settings *mixed[bench::stream_length];
const mpeg_all_settings failing_dvd = bench::failing_dvd();
const mpeg_all_settings four_failures = bench::four_failures();
const std::string long_text(1023, 't');

// Every job passes, in the library and in the frozen rules.
void prepare_jobs() {
    for (std::size_t i = 0; i < bench::job_count; ++i) {
        job_records[i] = bench::record_of(bench::jobs[i].fields);
        if (frozen::failing_rules(frozen::view(&job_records[i])) != 0 || lib().all_cross_check(&job_records[i]) != 0) {
            std::fprintf(stderr, "the %s job does not pass\n", bench::jobs[i].name);
            std::exit(1);
        }
    }
    bench::mix(job_records, mixed);
}

// A host printer that formats nothing: what the walk itself costs.
int null_printer(const char *, ...) { return 0; }
err_printer resolve_null_printer(const char *) { return null_printer; }

void Passing(benchmark::State &state, std::size_t job) {
    const auto check = lib().all_cross_check;
    const mpeg_all_settings *r = &job_records[job];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        if (check(r) != 0) return state.SkipWithError("the job was refused");
    }
}

void Reference(benchmark::State &state, std::size_t job) {
    const mpeg_all_settings *r = &job_records[job];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        if (frozen::failing_rules(frozen::view(r)) != 0) return state.SkipWithError("the job fails a rule");
    }
}

// The same current rules inline, with the state writes the export makes.
void Inline(benchmark::State &state, std::size_t job) {
    const mpeg_all_settings *r = &job_records[job];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        if (frozen_pass::all_cross_check(frozen::view(r)) != 0) return state.SkipWithError("the job fails a rule");
    }
}

void InlineMixed(benchmark::State &state) {
    std::size_t i = 0;
    for (auto _ : state)
        if (frozen_pass::all_cross_check(frozen::view(mixed[i++ % bench::stream_length])) != 0)
            return state.SkipWithError("a job fails a rule");
}

void PassingMixed(benchmark::State &state) {
    const auto check = lib().all_cross_check;
    std::size_t i = 0;
    for (auto _ : state)
        if (check(mixed[i++ % bench::stream_length]) != 0) return state.SkipWithError("a job was refused");
}

void ReferenceMixed(benchmark::State &state) {
    std::size_t i = 0;
    for (auto _ : state)
        if (frozen::failing_rules(frozen::view(mixed[i++ % bench::stream_length])) != 0)
            return state.SkipWithError("a job fails a rule");
}

// The mixed stream's own loop: the record's address, and nothing done.
void MixedLoop(benchmark::State &state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const mpeg_all_settings *r = mixed[i++ % bench::stream_length];
        benchmark::DoNotOptimize(r);
    }
}

void AllCrossCheckFailing(benchmark::State &state) {
    const auto check = lib().all_cross_check;
    for (auto _ : state)
        if (check(&failing_dvd) != VETRO_RESULT_BITRATE_TOO_HIGH) return state.SkipWithError("no C001");
}

// The walk's first call alone.
void FirstOfWalk(benchmark::State &state) {
    const auto first = lib().first;
    for (auto _ : state)
        if (first(resolve_null_printer, &four_failures) != VETRO_RESULT_MPEG2_MUX_REQUIRED)
            return state.SkipWithError("no C000");
}

void FirstNextWalkFourFailures(benchmark::State &state) {
    const auto first = lib().first;
    const auto next = lib().next;
    static const std::int32_t expected[] = {VETRO_RESULT_MPEG2_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH,
                                            VETRO_RESULT_SVCD_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH, 0};
    for (auto _ : state) {
        std::int32_t r = first(resolve_null_printer, &four_failures);
        for (int i = 0;; ++i) {
            if (r != expected[i]) return state.SkipWithError("not the four failures");
            if (r == 0) break;
            r = next(&four_failures);
        }
    }
}

void CrossCheckParts(benchmark::State &state) {
    const auto check = lib().cross_check;
    const mpeg_all_settings &dvd = job_records[0];
    for (auto _ : state)
        if (check(&dvd.video, &dvd.audio, &dvd.mux) != 0) return state.SkipWithError("the DVD job was refused");
}

// Three module calls, as the job asks for: video, AC-3, multiplexer.
void SettingsFiveModules(benchmark::State &state) {
    const auto settings = lib().settings;
    const mpeg_all_settings &dvd = job_records[0];
    for (auto _ : state)
        if (settings(&dvd.video, &dvd.audio, &dvd.mux, dvd.sample_rate) != 0)
            return state.SkipWithError("the DVD job was refused");
}

void AllSettingsFiveModules(benchmark::State &state) {
    const auto all_settings = lib().all_settings;
    for (auto _ : state)
        if (all_settings(&job_records[0]) != 0) return state.SkipWithError("the DVD job was refused");
}

// The video module refuses with a text of 1023 characters.
void ModuleRefusalLongText(benchmark::State &state) {
    const auto all_settings = lib().all_settings;
    lib().configure_video(7, long_text.c_str(), nullptr);
    for (auto _ : state)
        if (all_settings(&job_records[0]) != 7) {
            state.SkipWithError("the video module did not refuse");
            break;
        }
    lib().configure_video(0, "fixture refused", nullptr);
}

// Its floor: the two module calls, the search for the text's end that a
// text of unknown length needs, and the C library's copy of it (called,
// not expanded in line).
const void *(*volatile c_memchr)(const void *, int, std::size_t) = std::memchr;
void *(*volatile c_memcpy)(void *, const void *, std::size_t) = std::memcpy;
void RefusalFloor(benchmark::State &state) {
    const auto check = lib().video_check;
    const auto text = lib().video_text;
    lib().configure_video(7, long_text.c_str(), nullptr);
    char buffer[1024];
    for (auto _ : state) {
        if (check(&job_records[0].video) != 7) {
            state.SkipWithError("the video module did not refuse");
            break;
        }
        const char *t = text();
        const void *end = c_memchr(t, '\0', 1023);
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char *>(end) - t) : 1023;
        c_memcpy(buffer, t, length);
        buffer[length] = '\0';
        benchmark::DoNotOptimize(buffer);
    }
    lib().configure_video(0, "fixture refused", nullptr);
}

void SnprintfC001(benchmark::State &state) {
    char text[1024];
    int video = 8000000, audio = 448000, mux = 8598800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(video);
        std::snprintf(text, sizeof text,
                      "C001:Video (%d) and audio (%d) bitrates are too high for the User mux rate (%d)", video, audio,
                      mux);
        benchmark::DoNotOptimize(text);
    }
}

// Nothing: what the loop itself costs.
void EmptyLoop(benchmark::State &state) {
    for (auto _ : state) benchmark::ClobberMemory();
}

struct registered {
    std::string name;
    std::function<void(benchmark::State &)> run;
};

std::vector<registered> cases() {
    std::vector<registered> all;
    for (std::size_t j = 0; j < bench::job_count; ++j) {
        all.push_back({std::string("Passing") + bench::jobs[j].name, [j](benchmark::State &s) { Passing(s, j); }});
        all.push_back({std::string("Reference") + bench::jobs[j].name, [j](benchmark::State &s) { Reference(s, j); }});
        all.push_back({std::string("Inline") + bench::jobs[j].name, [j](benchmark::State &s) { Inline(s, j); }});
    }
    const registered fixed[] = {
        {"PassingMixed", PassingMixed},
        {"ReferenceMixed", ReferenceMixed},
        {"InlineMixed", InlineMixed},
        {"MixedLoop", MixedLoop},
        {"AllCrossCheckFailing", AllCrossCheckFailing},
        {"SnprintfC001", SnprintfC001},
        {"FirstOfWalk", FirstOfWalk},
        {"FirstNextWalkFourFailures", FirstNextWalkFourFailures},
        {"CrossCheckParts", CrossCheckParts},
        {"SettingsFiveModules", SettingsFiveModules},
        {"AllSettingsFiveModules", AllSettingsFiveModules},
        {"ModuleRefusalLongText", ModuleRefusalLongText},
        {"RefusalFloor", RefusalFloor},
        {"EmptyLoop", EmptyLoop},
    };
    all.insert(all.end(), std::begin(fixed), std::end(fixed));
    return all;
}

struct target {
    std::string what, measured, against, loop;
    double limit;
};

std::vector<target> targets() {
    std::vector<target> all;
    for (const bench::job &j : bench::jobs)
        all.push_back({std::string("passing ") + j.name + " / frozen rules inline", std::string("Passing") + j.name,
                       std::string("Reference") + j.name, "EmptyLoop", 1.0});
    all.push_back({"passing mixed stream / frozen rules inline", "PassingMixed", "ReferenceMixed", "MixedLoop", 1.0});
    for (const bench::job &j : bench::jobs)
        all.push_back({std::string("passing ") + j.name + " / current rules inline", std::string("Passing") + j.name,
                       std::string("Inline") + j.name, "EmptyLoop", 1.15});
    all.push_back({"passing mixed stream / current rules inline", "PassingMixed", "InlineMixed", "MixedLoop", 1.15});
    all.push_back({"failing vetroAllCrossCheck / snprintf", "AllCrossCheckFailing", "SnprintfC001", "EmptyLoop", 0.25});
    all.push_back({"four-failure walk / its first call", "FirstNextWalkFourFailures", "FirstOfWalk", "EmptyLoop", 5.5});
    all.push_back({"vetroCrossCheck / passing vetroAllCrossCheck", "CrossCheckParts", "PassingDVD", "EmptyLoop", 1.5});
    all.push_back({"vetroSettings / vetroAllSettings", "SettingsFiveModules", "AllSettingsFiveModules", "EmptyLoop", 2.0});
    all.push_back({"1023-char refusal / its floor", "ModuleRefusalLongText", "RefusalFloor", "EmptyLoop", 1.3});
    return all;
}

// Forwards to the reporter the flags chose and remembers ns per iteration:
// the minimum of the repetitions where there are any, else the one run.
class ratio_reporter : public benchmark::BenchmarkReporter {
public:
    explicit ratio_reporter(benchmark::BenchmarkReporter *inner) : inner_(inner) {}
    bool ReportContext(const Context &context) override {
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.error_occurred) {
                errors_.insert(name);
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                ns_[name] = run.GetAdjustedRealTime();
                minimums_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !minimums_.count(name)) {
                ns_[name] = run.GetAdjustedRealTime();
            }
        }
        inner_->ReportRuns(runs);
    }
    void Finalize() override { inner_->Finalize(); }
    bool failed(const std::string &name) const { return errors_.count(name) != 0; }
    double ns(const std::string &name) const {
        const auto it = ns_.find(name);
        return it == ns_.end() ? 0.0 : it->second;
    }

private:
    benchmark::BenchmarkReporter *inner_;
    std::map<std::string, double> ns_;
    std::set<std::string> minimums_, errors_;
};

}  // namespace

int main(int argc, char **argv) {
    bool enforce = false, json = false, repetitions = false, warmup = false;
    long iterations = 0;
    // The reporter is ours, so the library's own --benchmark_color handling
    // never reaches it: honour the flag here ("auto" means a terminal).
    bool color = isatty(fileno(stdout)) != 0;
    bool interleave = true;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vetro-enforce") == 0) {
            enforce = true;
            continue;
        }
        if (std::strncmp(argv[i], "--vetro-iterations=", 19) == 0) {
            iterations = std::atol(argv[i] + 19);
            continue;
        }
        if (std::strcmp(argv[i], "--benchmark_format=json") == 0) json = true;
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitions = true;
        if (std::strncmp(argv[i], "--benchmark_min_warmup_time", 27) == 0) warmup = true;
        if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0) interleave = false;
        if (std::strncmp(argv[i], "--benchmark_color=", 18) == 0) {
            const std::string value = argv[i] + 18;
            if (value == "false" || value == "no" || value == "0") color = false;
            if (value == "true" || value == "yes" || value == "1") color = true;
        }
        args.push_back(argv[i]);
    }
    static char ten[] = "--benchmark_repetitions=10", aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions) {
        args.push_back(ten);
        args.push_back(aggregates);
    }
    // The repetitions of every case run in a shuffled order, so that the
    // two sides of each ratio meet the machine's slow and fast spells alike.
    static char shuffled[] = "--benchmark_enable_random_interleaving=true";
    if (interleave && iterations == 0) args.push_back(shuffled);
    // A core that has been idle runs slowly for a while: each case first
    // runs untimed.
    static char warm[] = "--benchmark_min_warmup_time=0.02";
    if (!warmup && iterations == 0) args.push_back(warm);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    lib();  // loaded before anything is timed
    prepare_jobs();
    for (const registered &c : cases()) {
        auto *b = benchmark::RegisterBenchmark(c.name.c_str(), c.run);
        b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
        if (iterations > 0) b->Iterations(iterations);
    }

    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    if (json)
        inner = std::make_unique<benchmark::JSONReporter>();
    else
        inner = std::make_unique<benchmark::ConsoleReporter>(color ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                   : benchmark::ConsoleReporter::OO_Tabular);
    ratio_reporter reporter(inner.get());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Beside the JSON, not inside it.
    FILE *out = json ? stderr : stdout;
    bool met = true;
    std::fprintf(out, "\n%-52s %8s %8s\n", "", "ratio", "limit");
    for (const target &t : targets()) {
        if (reporter.failed(t.measured) || reporter.failed(t.against)) {
            met = false;
            std::fprintf(out, "%-52s %8s %7.2fx %6s\n", t.what.c_str(), "-", t.limit, "ERROR");
            continue;
        }
        const double loop = reporter.ns(t.loop);
        const double a = reporter.ns(t.measured) - loop, b = reporter.ns(t.against) - loop;
        if (reporter.ns(t.measured) == 0.0 || reporter.ns(t.against) == 0.0) continue;  // filtered out
        const double ratio = b > 0.0 ? a / b : 0.0;
        const bool ok = b > 0.0 && ratio <= t.limit;
        met = met && ok;
        std::fprintf(out, "%-52s %8.2f %7.2fx %6s\n", t.what.c_str(), ratio, t.limit, ok ? "met" : "MISSED");
    }
    return enforce && !met ? 1 : 0;
}
