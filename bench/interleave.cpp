// Times commands against each other: round after round, each command once
// per round, so that the machine's slow and fast spells fall on all of them
// alike. Prints, per command, the minimum and the median wall time, the
// least user and system time, and the largest peak memory (maximum
// resident set) of its runs.
//   vetro_interleave ROUNDS [--evict FILE]... -- [<IN] COMMAND ARGS... [-- ...]
// A command whose first word is <IN reads IN on its standard input; its
// standard output goes to /dev/null. --evict drops FILE from the page cache
// (posix_fadvise DONTNEED) before every run. Exits 1 when a command fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

struct command {
    std::string input;  // empty: /dev/null
    std::vector<std::string> words;
    std::vector<double> ms, user_ms, system_ms;
    long peak_kib = 0;
};

bool evict(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    fdatasync(fd);
    const bool ok = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return ok;
}

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run: false when it cannot start or does not exit with 0.
bool run(command &c) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (std::string &w : c.words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    const double start = now_ms();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    c.ms.push_back(now_ms() - start);
    const auto in_ms = [](const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    c.user_ms.push_back(in_ms(usage.ru_utime));
    c.system_ms.push_back(in_ms(usage.ru_stime));
    c.peak_kib = std::max(c.peak_kib, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vetro_interleave ROUNDS [--evict FILE]... -- [<IN] COMMAND ARGS... [-- ...]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::string> evicted;
    std::vector<command> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        if (commands.empty()) {
            if (std::strcmp(argv[i], "--evict") == 0 && i + 1 < argc) evicted.push_back(argv[++i]);
            continue;
        }
        command &c = commands.back();
        if (c.words.empty() && c.input.empty() && argv[i][0] == '<') c.input = argv[i] + 1;
        else c.words.push_back(argv[i]);
    }
    if (rounds < 1 || commands.empty()) return 2;
    for (int round = 0; round < rounds; ++round)
        for (command &c : commands) {
            for (const std::string &f : evicted)
                if (!evict(f)) {
                    std::fprintf(stderr, "cannot evict %s\n", f.c_str());
                    return 1;
                }
            if (!run(c)) {
                std::fprintf(stderr, "failed: %s\n", c.words.empty() ? "" : c.words[0].c_str());
                return 1;
            }
        }
    std::printf("%10s %10s %8s %8s %8s  %s\n", "min ms", "median ms", "user ms", "sys ms", "peak KiB", "command");
    for (command &c : commands) {
        std::sort(c.ms.begin(), c.ms.end());
        std::sort(c.user_ms.begin(), c.user_ms.end());
        std::sort(c.system_ms.begin(), c.system_ms.end());
        std::string text;
        for (const std::string &w : c.words) text += (text.empty() ? "" : " ") + w;
        if (!c.input.empty()) text += " <" + c.input;
        std::printf("%10.3f %10.3f %8.1f %8.1f %8ld  %s\n", c.ms.front(), c.ms[c.ms.size() / 2], c.user_ms.front(),
                    c.system_ms.front(), c.peak_kib, text.c_str());
    }
    return 0;
}
