// A passing call that finds the state as it leaves it writes nothing: with
// the library's writable segment made read-only after a first passing call,
// a second one must not fault. Each case runs in a child process, so that a
// store that faults fails the case and nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "support/jobs.h"
#include "support/test_directories.h"
#include "vetro.h"

namespace {

struct writable_search {
    std::string path;
    bool found = false;
    bool protected_all = true;
};

// Makes every writable PT_LOAD segment of the object loaded from `path`
// read-only.
int protect_writable(dl_phdr_info *info, std::size_t, void *data) {
    auto *search = static_cast<writable_search *>(data);
    if (info->dlpi_name == nullptr || search->path != info->dlpi_name) return 0;
    search->found = true;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
        const std::uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
        if (mprotect(reinterpret_cast<void *>(start), end - start, PROT_READ) != 0) search->protected_all = false;
    }
    return 1;
}

class WritableSegment : public ::testing::Test {
protected:
    WritableSegment()
        : directory_("segment"), path_(vetro_test::copy_built_library(directory_.path()).string()),
          handle_(dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~WritableSegment() override {
        if (handle_ != nullptr) dlclose(handle_);
    }

    template <typename Fn>
    Fn entry(const char *name) {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }

    // Runs `call` once as it is, then again in a child with the segment
    // read-only: the child's exit status.
    int second_call_status(const std::function<std::int32_t()> &call) {
        EXPECT_EQ(call(), 0) << "the first call";
        const pid_t child = fork();
        if (child == 0) {
            writable_search search{path_};
            dl_iterate_phdr(protect_writable, &search);
            if (!search.found || !search.protected_all) _exit(2);
            _exit(call() == 0 ? 0 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    vetro_test::scoped_directory directory_;
    std::string path_;
    void *handle_;
};

TEST_F(WritableSegment, SecondPassingCallStoresNothing) {
    ASSERT_NE(handle_, nullptr) << dlerror();
    const auto all_cross_check = entry<vetro_all_cross_check_fn>("vetroAllCrossCheck");
    const auto cross_check = entry<vetro_cross_check_fn>("vetroCrossCheck");
    const auto first = entry<vetro_all_cross_check_first_fn>("vetroAllCrossCheckFirst");
    const auto next = entry<vetro_all_cross_check_next_fn>("vetroAllCrossCheckNext");
    ASSERT_TRUE(all_cross_check && cross_check && first && next);

    const mpeg_all_settings dvd = vetro_test::dvd_job().record();
    // Off the common path: two packets per pack, and no cross-check at all.
    const mpeg_all_settings two_packets =
        vetro_test::with(vetro_test::dvd_job(), [](vetro_test::job &j) { j.packets_per_pack = 2; }).record();
    const mpeg_all_settings off = vetro_test::with(vetro_test::dvd_job(), [](vetro_test::job &j) {
        j.mux_type = VETRO_MUX_CROSS_CHECK_OFF;
    }).record();
    const struct {
        const char *call;
        std::function<std::int32_t()> run;
    } cases[] = {
        {"vetroAllCrossCheck", [&] { return all_cross_check(&dvd); }},
        {"vetroAllCrossCheck, two packets per pack", [&] { return all_cross_check(&two_packets); }},
        {"vetroAllCrossCheck, mux type 7", [&] { return all_cross_check(&off); }},
        {"vetroCrossCheck", [&] { return cross_check(&dvd.video, &dvd.audio, &dvd.mux); }},
        {"vetroAllCrossCheckFirst, no resolver", [&] { return first(nullptr, &dvd); }},
        {"vetroAllCrossCheckNext", [&] { return next(&dvd); }},
    };
    for (const auto &c : cases) {
        const int status = second_call_status(c.run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << c.call << ": " << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                      : "exit " + std::to_string(WEXITSTATUS(status)));
    }
}

}  // namespace
