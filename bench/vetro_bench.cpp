// Cost of the exports as a host calls them (a loaded copy of the library,
// the five fixture modules beside it), against the floor each one has, and
// the ratios the library promises (medians of the runs):
//   passing vetroAllCrossCheck        <= 1.5x the rule arithmetic inline
//   failing vetroAllCrossCheck        <= 0.5x a bare snprintf of its message
//   a four-failure First/Next walk    <= 4.5x one failing First, the same printer
//   vetroCrossCheck                   <= 1.5x a passing vetroAllCrossCheck
//   vetroSettings                     <= 2x vetroAllSettings on the same job
//   a refusal with a 1023-character text <= 3x a memcpy of it and the module calls
// Every case checks its results and is skipped with an error when they are
// not the expected ones. Each benchmark runs five times unless the command
// line sets --benchmark_repetitions. --vetro-enforce exits 1 when a ratio is
// missed; --vetro-iterations=N runs every case exactly N times (for counting
// instructions, see tools/bench-instructions.sh).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "fixture_module/fixture_api.h"
#include "support/jobs.h"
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

const mpeg_all_settings passing_dvd = vetro_test::dvd_job().record();
const mpeg_all_settings failing_dvd =
    vetro_test::with(vetro_test::dvd_job(), [](vetro_test::job &j) { j.user_mux_rate = 21497; }).record();
const mpeg_all_settings four_failures = vetro_test::with(vetro_test::svcd_job(), [](vetro_test::job &j) {
    j.mux_type = 1;
    j.video_rate = 2700000.0;
}).record();
const std::string long_text(1023, 't');

// A host printer that formats, as a host that shows its messages does.
int formatting_printer(const char *format, ...) {
    char text[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    benchmark::DoNotOptimize(text);
    return 0;
}
err_printer resolve(const char *) { return formatting_printer; }

void AllCrossCheckPassing(benchmark::State &state) {
    const auto check = lib().all_cross_check;
    for (auto _ : state)
        if (check(&passing_dvd) != 0) return state.SkipWithError("the DVD job was refused");
}

void AllCrossCheckFailing(benchmark::State &state) {
    const auto check = lib().all_cross_check;
    for (auto _ : state)
        if (check(&failing_dvd) != VETRO_RESULT_BITRATE_TOO_HIGH) return state.SkipWithError("no C001");
}

void AllCrossCheckFirstFailing(benchmark::State &state) {
    const auto first = lib().first;
    for (auto _ : state)
        if (first(resolve, &failing_dvd) != VETRO_RESULT_BITRATE_TOO_HIGH) return state.SkipWithError("no C001");
}

void FirstNextWalkFourFailures(benchmark::State &state) {
    const auto first = lib().first;
    const auto next = lib().next;
    static const std::int32_t expected[] = {VETRO_RESULT_MPEG2_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH,
                                            VETRO_RESULT_SVCD_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH, 0};
    for (auto _ : state) {
        std::int32_t r = first(resolve, &four_failures);
        for (int i = 0;; ++i) {
            if (r != expected[i]) return state.SkipWithError("not the four failures");
            if (r == 0) break;
            r = next(&four_failures);
        }
    }
}

void CrossCheckParts(benchmark::State &state) {
    const auto check = lib().cross_check;
    for (auto _ : state)
        if (check(&passing_dvd.video, &passing_dvd.audio, &passing_dvd.mux) != 0)
            return state.SkipWithError("the DVD job was refused");
}

// Three module calls, as the job asks for: video, AC-3, multiplexer.
void SettingsFiveModules(benchmark::State &state) {
    const auto settings = lib().settings;
    for (auto _ : state)
        if (settings(&passing_dvd.video, &passing_dvd.audio, &passing_dvd.mux, passing_dvd.sample_rate) != 0)
            return state.SkipWithError("the DVD job was refused");
}

void AllSettingsFiveModules(benchmark::State &state) {
    const auto all_settings = lib().all_settings;
    for (auto _ : state)
        if (all_settings(&passing_dvd) != 0) return state.SkipWithError("the DVD job was refused");
}

// The video module refuses with a text of 1023 characters.
void ModuleRefusalLongText(benchmark::State &state) {
    const auto all_settings = lib().all_settings;
    lib().configure_video(7, long_text.c_str(), nullptr);
    for (auto _ : state)
        if (all_settings(&passing_dvd) != 7) {
            state.SkipWithError("the video module did not refuse");
            break;
        }
    lib().configure_video(0, "fixture refused", nullptr);
}

// Its floor: the two module calls and a copy of the text.
void MemcpyModuleCalls(benchmark::State &state) {
    const auto check = lib().video_check;
    const auto text = lib().video_text;
    lib().configure_video(7, long_text.c_str(), nullptr);
    char buffer[1024];
    for (auto _ : state) {
        if (check(&passing_dvd.video) != 7) {
            state.SkipWithError("the video module did not refuse");
            break;
        }
        std::memcpy(buffer, text(), 1023);
        buffer[1023] = '\0';
        benchmark::DoNotOptimize(buffer);
    }
    lib().configure_video(0, "fixture refused", nullptr);
}

template <typename T>
T field(const mpeg_all_settings *r, std::size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char *>(r) + offset, sizeof v);
    return v;
}

// The rules' arithmetic for a DVD record, inline: rates, payload, required
// mux rate and the type checks, with none of the library's state or exports.
void InlineBaseline(benchmark::State &state) {
    static constexpr std::int32_t ac3[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;
    const mpeg_all_settings *r = &passing_dvd;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        const std::int32_t mux_type = field<std::int32_t>(r, 957);
        const std::int32_t index = field<std::int32_t>(r, 885);
        const std::int32_t audio = (index >= 0 && index < 19) ? ac3[index] * 1000 : 0;
        const double rate = field<std::int32_t>(r, 88) == 1 ? field<double>(r, 64) : field<double>(r, 821);
        const std::int32_t video = static_cast<std::int32_t>(rate);
        const std::int32_t byte_rate = static_cast<std::int32_t>(static_cast<std::uint32_t>(video) + audio) >> 3;
        const std::uint32_t pack = field<std::uint32_t>(r, 929), packets = field<std::uint32_t>(r, 933);
        const std::uint32_t payload = (pack - 22 * packets - 14) / packets;
        const double needed = std::ceil(static_cast<double>(pack) / (payload * packets) * byte_rate / 50.0);
        const bool fails = mux_type < 2 || field<std::int32_t>(r, 973) < static_cast<std::int32_t>(needed) ||
                           mux_type != 4;
        benchmark::DoNotOptimize(fails);
    }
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
    const char *name;
    void (*run)(benchmark::State &);
};

const registered cases[] = {
    {"AllCrossCheckPassing", AllCrossCheckPassing},
    {"AllCrossCheckFailing", AllCrossCheckFailing},
    {"AllCrossCheckFirstFailing", AllCrossCheckFirstFailing},
    {"FirstNextWalkFourFailures", FirstNextWalkFourFailures},
    {"CrossCheckParts", CrossCheckParts},
    {"SettingsFiveModules", SettingsFiveModules},
    {"AllSettingsFiveModules", AllSettingsFiveModules},
    {"ModuleRefusalLongText", ModuleRefusalLongText},
    {"MemcpyModuleCalls", MemcpyModuleCalls},
    {"InlineBaseline", InlineBaseline},
    {"SnprintfC001", SnprintfC001},
    {"EmptyLoop", EmptyLoop},
};

struct target {
    const char *what, *measured, *against;
    double limit;
};

const target targets[] = {
    {"passing vetroAllCrossCheck / inline rules", "AllCrossCheckPassing", "InlineBaseline", 1.5},
    {"failing vetroAllCrossCheck / snprintf", "AllCrossCheckFailing", "SnprintfC001", 0.5},
    {"four-failure walk / one failing First", "FirstNextWalkFourFailures", "AllCrossCheckFirstFailing", 4.5},
    {"vetroCrossCheck / passing vetroAllCrossCheck", "CrossCheckParts", "AllCrossCheckPassing", 1.5},
    {"vetroSettings / vetroAllSettings", "SettingsFiveModules", "AllSettingsFiveModules", 2.0},
    {"1023-char refusal / memcpy + module calls", "ModuleRefusalLongText", "MemcpyModuleCalls", 3.0},
};

// Forwards to the reporter the flags chose and remembers ns per iteration.
class ratio_reporter : public benchmark::BenchmarkReporter {
public:
    explicit ratio_reporter(benchmark::BenchmarkReporter *inner) : inner_(inner) {}
    bool ReportContext(const Context &context) override {
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    // The median of repetitions where there are any, else the one run.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                errors_.insert(run.run_name.function_name);
                continue;
            }
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ns_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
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
    std::set<std::string> medians_, errors_;
};

}  // namespace

int main(int argc, char **argv) {
    bool enforce = false, json = false, repetitions = false;
    long iterations = 0;
    // The reporter is ours, so the library's own --benchmark_color handling
    // never reaches it: honour the flag here ("auto" means a terminal).
    bool color = isatty(fileno(stdout)) != 0;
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
        if (std::strncmp(argv[i], "--benchmark_color=", 18) == 0) {
            const std::string value = argv[i] + 18;
            if (value == "false" || value == "no" || value == "0") color = false;
            if (value == "true" || value == "yes" || value == "1") color = true;
        }
        args.push_back(argv[i]);
    }
    static char five[] = "--benchmark_repetitions=5", aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions) {
        args.push_back(five);
        args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    for (const registered &c : cases) {
        auto *b = benchmark::RegisterBenchmark(c.name, c.run);
        if (iterations > 0) b->Iterations(iterations);
    }
    lib();  // loaded before anything is timed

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
    std::fprintf(out, "\n%-48s %8s %8s\n", "", "ratio", "limit");
    for (const target &t : targets) {
        if (reporter.failed(t.measured) || reporter.failed(t.against)) {
            met = false;
            std::fprintf(out, "%-48s %8s %7.1fx %6s\n", t.what, "-", t.limit, "ERROR");
            continue;
        }
        const double a = reporter.ns(t.measured), b = reporter.ns(t.against);
        if (a == 0.0 || b == 0.0) continue;  // filtered out
        const double ratio = a / b;
        met = met && ratio <= t.limit;
        std::fprintf(out, "%-48s %8.2f %7.1fx %6s\n", t.what, ratio, t.limit, ratio <= t.limit ? "met" : "MISSED");
    }
    return enforce && !met ? 1 : 0;
}
