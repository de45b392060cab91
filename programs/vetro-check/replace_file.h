// Replacing a file's contents as careful tools do: never in place, so a
// reader sees the old file or the whole new one, never a part.
#ifndef VETRO_CHECK_REPLACE_FILE_H
#define VETRO_CHECK_REPLACE_FILE_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace vetro_check {

// What a save asks of the system once its temporary file is open, as a
// table so that tests can make each step fail. The first three return
// false with errno set; `rename` the system's error, none on success.
struct save_calls {
    bool (*write_all)(int fd, const void *bytes, std::size_t size);  // every byte, or a failure
    bool (*flush)(int fd);                                            // to the disk
    bool (*close)(int fd);                                            // the descriptor is gone either way
    std::error_code (*rename)(const std::filesystem::path &from, const std::filesystem::path &to);
};

// The system's own calls.
extern const save_calls system_save_calls;

// Writes `size` bytes to a new temporary file in the folder of `target`,
// flushes it to the disk and renames it over `target`, which must be a
// regular file or nothing (the caller has followed any symbolic link). An
// existing file keeps its permission bits (POSIX: rwx for owner, group and
// others; set-user-ID, set-group-ID and sticky are dropped) and, where the
// system lets the caller, its owner and group. On any failure `target` is as
// it was, no temporary file is left, and `error` says what failed.
bool replace_file(const std::filesystem::path &target, const void *bytes, std::size_t size, std::string &error,
                  const save_calls &calls = system_save_calls);

// Whether the name alone makes `path` a device, whatever is on the disk. On
// Windows: CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, CONIN$ and
// CONOUT$, in any case, alone or before an extension, trailing spaces and
// dots ignored (NUL.rec, con , Com1.). Elsewhere no name is: a device there
// is known by its file type.
bool names_a_device(const std::filesystem::path &path);

}  // namespace vetro_check

#endif
