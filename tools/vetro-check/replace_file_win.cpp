/*
 * Replaces a file's contents through a temporary sibling, and recognises file names that Windows
 * reserves for devices. The bytes are written, flushed and closed under the temporary name first,
 * so the target changes only at the final rename. Failures return false with the reason in error.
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

}  // namespace

bool names_a_device(const std::filesystem::path &path) {
    std::string name = upper(path.filename().string());
    // If nothing but dots and spaces is left, npos + 1 wraps to 0 and the whole name is erased.
    name.erase(name.find_last_not_of(" .") + 1);
    // An extension does not hide a device: "nul .txt" becomes "NUL " here and "NUL" after the next
    // trim.
    name = name.substr(0, name.find('.'));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
        return true;
    return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(name[3]));
}

bool replace_file(const std::filesystem::path &target, const void *bytes, std::size_t size, std::string &error) {
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < max_name_attempts; ++attempt) {
        temporary = target;
        std::string suffix = ".tmp-";
        suffix.append(std::to_string(_getpid()));
        if (attempt > 0) suffix.append("-").append(std::to_string(attempt));
        temporary += suffix;
        // _O_EXCL refuses an existing file, so a leftover temporary is never overwritten; EEXIST
        // moves on to the next suffix, such as ".tmp-42-1" after ".tmp-42".
        fd = _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create '" + temporary.string() + "': " + std::strerror(errno);
        return false;
    }
    // Callers build the reason before this runs, so the cleanup cannot disturb errno first.
    const auto give_up = [&](const char *what, const std::string &why) {
        error = std::string(what) + ": " + why;
        if (fd >= 0) _close(fd);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    };
    // A read-only file stays as it is: the rename over it fails.
    const unsigned count = static_cast<unsigned>(size);
    if (_write(fd, bytes, count) != static_cast<int>(count) || _commit(fd) != 0)
        return give_up("cannot write the record", std::strerror(errno));
    const int closed = _close(fd);
    // Marks the descriptor as gone so that give_up does not close it twice.
    fd = -1;
    if (closed != 0) return give_up("cannot write the record", std::strerror(errno));
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) return give_up("cannot replace it", ec.message());
    return true;
}

}  // namespace vetro_check
