/*
 * Windows counterpart of the temporary-file save, built on the C runtime's descriptors: create,
 * write, commit, close, rename. No mode or owner is carried over from the old file. The
 * device-name test stands apart from the save and looks only at the text of the path's last
 * component.
 */
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "replace_file.h"

namespace vetro_check {

namespace {

constexpr int max_name_attempts = 100;

std::string upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool write_all(int fd, const void *data, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    // At most 1 GiB goes out in a call, so 3 GiB takes at least three; a short write just leaves
    // more for the next turn.
    while (size > 0) {
        // _write counts in an int.
        const unsigned count = size < 0x40000000 ? static_cast<unsigned>(size) : 0x40000000U;
        const int wrote = _write(fd, bytes, count);
        if (wrote == 0) errno = ENOSPC;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool flush(int fd) { return _commit(fd) == 0; }

bool close(int fd) { return _close(fd) == 0; }

std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec;
}

}  // namespace

const save_calls system_save_calls = {write_all, flush, close, rename};

bool names_a_device(const std::filesystem::path &path) {
    std::string name = upper(path.filename().string());
    // With `nul .rec. `, upper-casing and this trim give `NUL .REC`, the cut at the first dot `NUL
    // `, and the last trim `NUL`. A name of only dots and spaces finds npos, which plus 1 is 0,
    // and becomes empty.
    name.erase(name.find_last_not_of(" .") + 1);
    name = name.substr(0, name.find('.'));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
        return true;
    // The length test keeps `COM10` an ordinary name, while `com1.txt` has already been cut to
    // `COM1`.
    return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(name[3]));
}

bool replace_file(const std::filesystem::path &target, const void *bytes, std::size_t size, std::string &error,
                  const save_calls &calls) {
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < max_name_attempts; ++attempt) {
        temporary = target;
        std::string suffix = ".tmp-";
        suffix.append(std::to_string(_getpid()));
        if (attempt > 0) suffix.append("-").append(std::to_string(attempt));
        temporary += suffix;
        // Binary mode keeps the runtime from turning each newline byte into two.
        fd = _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create '" + temporary.string() + "': " + std::strerror(errno);
        return false;
    }
    // `why` is built before the call, so the cleanup cannot change the errno it reports. The close
    // comes before the removal because Windows does not normally delete a file the runtime holds
    // open.
    const auto give_up = [&](const char *what, const std::string &why) {
        error = std::string(what) + ": " + why;
        if (fd >= 0) _close(fd);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    };
    // A read-only file stays as it is: the rename over it fails.
    if (!calls.write_all(fd, bytes, size) || !calls.flush(fd))
        return give_up("cannot write the record", std::strerror(errno));
    // Closed before the rename for the same reason: an open descriptor would block it.
    const bool closed = calls.close(fd);
    fd = -1;
    if (!closed) return give_up("cannot write the record", std::strerror(errno));
    if (const std::error_code ec = calls.rename(temporary, target)) return give_up("cannot replace it", ec.message());
    return true;
}

}  // namespace vetro_check
