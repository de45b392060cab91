// The safe save when a step fails after its temporary file exists: a
// failed write, flush, close or rename leaves the old file as it was (or no
// file where there was none) and no temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "record_file.h"
#include "replace_file.h"

namespace {

namespace fs = std::filesystem;
using vetro_check::save_calls;
using vetro_check::system_save_calls;

// The call of the save that is made to fail. With none, the fakes below hand their arguments on to
// the real calls.
enum class step { none, write, flush, close, rename };

// The fakes are plain functions without state of their own, so the step to fail reaches them
// through this variable. SetUp sets it and TearDown puts it back to none, on which the last test
// relies for saves that succeed.
step failing = step::none;
int calls_made = 0;  // of the failing step, so a test knows it was reached

// Fails as a full disk does: a part is written, the call returns false and errno gives the reason.
// The save then has a half-written temporary file to remove, not an empty one.
bool fake_write(int fd, const void *bytes, std::size_t size) {
    if (failing != step::write) return system_save_calls.write_all(fd, bytes, size);
    ++calls_made;
    // Half the bytes reach the file before the disk is full.
    system_save_calls.write_all(fd, bytes, size / 2);
    // Set after the real half write, which may change errno itself; the test looks for this
    // reason's text in the error.
    errno = ENOSPC;
    return false;
}

bool fake_flush(int fd) {
    if (failing != step::flush) return system_save_calls.flush(fd);
    ++calls_made;
    errno = EIO;
    return false;
}

// Closes the real descriptor even when it reports failure, so the test leaks none.
bool fake_close(int fd) {
    const bool closed = system_save_calls.close(fd);  // a failed close still frees the descriptor
    if (failing != step::close) return closed;
    ++calls_made;
    errno = EIO;
    return false;
}

// Reports its error by the returned code, not by errno, and moves nothing, so the temporary file
// is still there for write_record to remove.
std::error_code fake_rename(const fs::path &from, const fs::path &to) {
    if (failing != step::rename) return system_save_calls.rename(from, to);
    ++calls_made;
    EXPECT_TRUE(fs::exists(from)) << "the temporary file is renamed only once it is whole";
    return std::make_error_code(std::errc::permission_denied);
}

// The entries are matched by position, so they must keep the order of save_calls' fields.
constexpr save_calls faulty = {fake_write, fake_flush, fake_close, fake_rename};

struct failure_case {
    const char *name;
    step at;
    const char *message;  // what the error names
    int error_number;     // the reason, 0 for the rename's own message
};

std::vector<unsigned char> contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

// Sets the record's bytes alike, so a saved file can be compared as plain bytes.
mpeg_all_settings record_of(unsigned char fill) {
    mpeg_all_settings record;
    std::memset(&record, fill, sizeof record);
    return record;
}

class save_failure : public ::testing::TestWithParam<failure_case> {
protected:
    // Both tests of a case use the same directory name, so it is emptied first: a file left by a
    // broken run would upset the name lists checked at the end.
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("vetro_save_" + std::string(GetParam().name));
        fs::remove_all(dir);
        fs::create_directories(dir);
        failing = GetParam().at;
        calls_made = 0;
    }
    void TearDown() override {
        failing = step::none;
        fs::remove_all(dir);
    }
    // One call means the failing step was reached and not tried again. The message must hold the
    // step's wording, the reason, and the promise that the file is unchanged.
    void expect_failed(bool saved, const std::string &error) const {
        EXPECT_FALSE(saved);
        EXPECT_EQ(calls_made, 1);
        EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
        const std::string reason = GetParam().error_number != 0 ? std::strerror(GetParam().error_number)
                                                                 : std::make_error_code(std::errc::permission_denied).message();
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_NE(error.find("the file is unchanged"), std::string::npos) << error;
    }
    fs::path dir;
};

TEST_P(save_failure, LeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir / "job.rec";
    const mpeg_all_settings old = record_of(0xA5);
    std::string error;
    // SetUp has already armed the fault, so it is lifted while the old file is written through the
    // same table, then armed again.
    failing = step::none;
    ASSERT_TRUE(vetro_check::write_record(target.string(), old, error, faulty)) << error;
    failing = GetParam().at;
    const std::vector<unsigned char> before = contents(target);
    ASSERT_EQ(before.size(), sizeof old);

    expect_failed(vetro_check::write_record(target.string(), record_of(0x5A), error, faulty), error);
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"job.rec"});
}

TEST_P(save_failure, LeavesNoFileWhereThereWasNone) {
    const fs::path target = dir / "new.rec";
    std::string error;
    expect_failed(vetro_check::write_record(target.string(), record_of(0x5A), error, faulty), error);
    EXPECT_TRUE(names_in(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    steps, save_failure,
    ::testing::Values(failure_case{"write", step::write, "cannot write the record", ENOSPC},
                      failure_case{"flush", step::flush, "cannot write the record", EIO},
                      failure_case{"close", step::close, "cannot write the record", EIO},
                      failure_case{"rename", step::rename, "cannot replace it", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The same table with nothing failing saves the whole new record.
TEST(save, ThroughTheTableReplacesTheFileWhole) {
    const fs::path dir = fs::path(testing::TempDir()) / "vetro_save_whole";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "job.rec";
    std::string error;
    ASSERT_TRUE(vetro_check::write_record(target.string(), record_of(0xA5), error, faulty)) << error;
    ASSERT_TRUE(vetro_check::write_record(target.string(), record_of(0x5A), error, faulty)) << error;
    EXPECT_EQ(contents(target), std::vector<unsigned char>(sizeof(mpeg_all_settings), 0x5A));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"job.rec"});
    fs::remove_all(dir);
}

}  // namespace
