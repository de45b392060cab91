// Cost of the exports as a host calls them (a loaded copy of the library,
// the five fixture modules accepting beside it), against the same work done
// inline, and the ratios the library promises:
//   passing vetroAllCrossCheck      <= 3x the inline rule arithmetic
//   failing vetroAllCrossCheck      <= 2x a bare snprintf of its message
// Each benchmark runs five times and the ratios compare medians, unless the
// command line sets --benchmark_repetitions itself. Pass --vetro-enforce to
// exit non-zero when a ratio is missed.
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

#include "support/jobs.h"
#include "support/test_directories.h"
#include "vetro.h"

namespace {

struct library {
    vetro_test::scoped_directory directory{"bench"};
    std::unique_ptr<vetro_test::host_library> handle;
    decltype(&vetroSettings) settings = nullptr;
    decltype(&vetroCrossCheck) cross_check = nullptr;
    decltype(&vetroAllCrossCheck) all_cross_check = nullptr;
    decltype(&vetroAllCrossCheckFirst) first = nullptr;
    decltype(&vetroAllCrossCheckNext) next = nullptr;

    library() {
        for (const char *m : {"norvpic", "norvweft", "norvtone", "norvraw", "norvsurr"}) {
            const std::string file = vetro_test::module_file_name(m);
            std::filesystem::copy_file(vetro_test::program_directory() / "fixtures" / "full" / file,
                                       directory.path() / file);
        }
        handle = std::make_unique<vetro_test::host_library>(vetro_test::copy_built_library(directory.path()));
        settings = handle->get<decltype(settings)>(1, "vetroSettings");
        cross_check = handle->get<decltype(cross_check)>(4, "vetroCrossCheck");
        all_cross_check = handle->get<decltype(all_cross_check)>(5, "vetroAllCrossCheck");
        first = handle->get<decltype(first)>(6, "vetroAllCrossCheckFirst");
        next = handle->get<decltype(next)>(7, "vetroAllCrossCheckNext");
        if (!settings || !cross_check || !all_cross_check || !first || !next) std::abort();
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

int reading_printer(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    int sum = 0;
    for (const char *p = std::strstr(format, "%d"); p; p = std::strstr(p + 2, "%d")) sum += va_arg(args, int);
    va_end(args);
    benchmark::DoNotOptimize(sum);
    return 0;
}
err_printer resolve(const char *) { return reading_printer; }

void AllCrossCheckPassing(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(lib().all_cross_check(&passing_dvd));
}
BENCHMARK(AllCrossCheckPassing);

void AllCrossCheckFailing(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(lib().all_cross_check(&failing_dvd));
}
BENCHMARK(AllCrossCheckFailing);

void FirstNextWalkFourFailures(benchmark::State &state) {
    for (auto _ : state) {
        for (std::int32_t r = lib().first(resolve, &four_failures); r != 0; r = lib().next(&four_failures))
            benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(FirstNextWalkFourFailures);

void CrossCheckParts(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lib().cross_check(&passing_dvd.video, &passing_dvd.audio, &passing_dvd.mux));
}
BENCHMARK(CrossCheckParts);

void SettingsFiveModules(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lib().settings(&passing_dvd.video, &passing_dvd.audio, &passing_dvd.mux, passing_dvd.sample_rate));
}
BENCHMARK(SettingsFiveModules);

template <typename T>
T field(const mpeg_all_settings *r, std::size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char *>(r) + offset, sizeof v);
    return v;
}

// The rules' arithmetic for a DVD record, inline: rates, payload, required
// mux rate and the type checks, with none of the library's state or exports.
void InlineBaseline(benchmark::State &state) {
    static constexpr std::int32_t ac3[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                             192, 224, 256, 320, 384, 448, 512, 576, 640};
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
BENCHMARK(InlineBaseline);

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
BENCHMARK(SnprintfC001);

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
            if (run.error_occurred) continue;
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
    double ns(const std::string &name) const {
        const auto it = ns_.find(name);
        return it == ns_.end() ? 0.0 : it->second;
    }

private:
    benchmark::BenchmarkReporter *inner_;
    std::map<std::string, double> ns_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char **argv) {
    bool enforce = false, json = false, repetitions = false;
    // The reporter is ours, so the library's own --benchmark_color handling
    // never reaches it: honour the flag here ("auto" means a terminal).
    bool color = isatty(fileno(stdout)) != 0;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vetro-enforce") == 0) {
            enforce = true;
            continue;
        }
        if (std::strcmp(argv[i], "--benchmark_format=json") == 0) json = true;
        if (std::strncmp(argv[i], "--benchmark_color=", 18) == 0) {
            const std::string value = argv[i] + 18;
            if (value == "false" || value == "no" || value == "0") color = false;
            if (value == "true" || value == "yes" || value == "1") color = true;
        }
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitions = true;
        args.push_back(argv[i]);
    }
    static char five[] = "--benchmark_repetitions=5", aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions) {
        args.push_back(five);
        args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    lib();

    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    if (json)
        inner = std::make_unique<benchmark::JSONReporter>();
    else
        inner = std::make_unique<benchmark::ConsoleReporter>(color ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                   : benchmark::ConsoleReporter::OO_Tabular);
    ratio_reporter reporter(inner.get());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct target {
        const char *what, *measured, *against;
        double limit;
    };
    const target targets[] = {
        {"passing vetroAllCrossCheck / inline rules", "AllCrossCheckPassing", "InlineBaseline", 3.0},
        {"failing vetroAllCrossCheck / snprintf", "AllCrossCheckFailing", "SnprintfC001", 2.0},
    };
    // Beside the JSON, not inside it.
    FILE *out = json ? stderr : stdout;
    bool met = true;
    std::fprintf(out, "\n%-44s %8s %8s\n", "", "ratio", "limit");
    for (const target &t : targets) {
        const double a = reporter.ns(t.measured), b = reporter.ns(t.against);
        if (a == 0.0 || b == 0.0) continue;  // filtered out
        const double ratio = a / b;
        met = met && ratio <= t.limit;
        std::fprintf(out, "%-44s %8.2f %7.1fx %6s\n", t.what, ratio, t.limit, ratio <= t.limit ? "met" : "MISSED");
    }
    return enforce && !met ? 1 : 0;
}
