/*
 * Saves by way of a sibling temporary file: it is created under an unused name, filled, given the
 * old file's owner and mode, flushed, closed and renamed over the target. The steps that a test
 * may want to fail go through the `save_calls` table, whose default entries wrap the POSIX calls.
 * Once the file is open, a failing step ends in one closure that closes and unlinks it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "replace_file.h"

namespace vetro_check {
namespace {

constexpr int max_name_attempts = 100;

bool write_all(int fd, const void *data, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        // A signal that arrives before any byte is written is no failure, so the same bytes are
        // tried again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote == 0) errno = EIO;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool flush(int fd) { return ::fsync(fd) == 0; }

bool close(int fd) { return ::close(fd) == 0; }

std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

}  // namespace

const save_calls system_save_calls = {write_all, flush, close, rename};

bool replace_file(const std::filesystem::path &target, const void *bytes, std::size_t size, std::string &error,
                  const save_calls &calls) {
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Created private and opened up to the old mode once written; a new
    // file gets what the umask allows, as any new file does.
    const mode_t create_mode = exists ? S_IRUSR | S_IWUSR : 0666;

    std::filesystem::path temporary;
    int fd = -1;
    // Names run from `.tmp-<pid>` to `.tmp-<pid>-99`; only a name already taken moves on to the
    // next. O_EXCL ensures that the file is newly created, so the later unlink cannot hit an
    // existing one.
    for (int attempt = 0; fd < 0 && attempt < max_name_attempts; ++attempt) {
        temporary = target;
        std::string suffix = ".tmp-";
        suffix.append(std::to_string(::getpid()));
        if (attempt > 0) suffix.append("-").append(std::to_string(attempt));
        temporary += suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create '" + temporary.string() + "': " + std::strerror(errno);
        return false;
    }
    const auto give_up = [&](const char *what, const std::string &why) {
        error = std::string(what) + ": " + why;
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    const auto failed = [&](const char *what) { return give_up(what, std::strerror(errno)); };
    if (!calls.write_all(fd, bytes, size)) return failed("cannot write the record");
    if (exists) {
        // The owner only where the system allows it (root may give a file
        // away, others may not): a best effort, as editors make it.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) errno = 0;
        // 0100644 becomes 0644. The mode follows the owner, so the group bits are not opened while
        // a change of group is still to come.
        if (::fchmod(fd, existing.st_mode & 0777) != 0) return failed("cannot keep its mode");
    }
    if (!calls.flush(fd)) return failed("cannot write the record");
    const bool closed = calls.close(fd);
    // Cleared before the result is tested, so that `give_up` does not close the descriptor twice.
    fd = -1;
    if (!closed) return failed("cannot write the record");
    if (const std::error_code ec = calls.rename(temporary, target)) return give_up("cannot replace it", ec.message());
    return true;
}

bool names_a_device(const std::filesystem::path &) { return false; }

}  // namespace vetro_check
