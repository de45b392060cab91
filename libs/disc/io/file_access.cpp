/*
 * Fills the table of file functions with the operating system's calls and gives callers open_file,
 * which takes one handle through opening, sizing, reading and closing. A handle is a
 * heap-allocated system_file that pairs a C stream with its position, so that reads which follow
 * each other need no seek. Whatever moves the stream must keep that position true or mark it
 * unknown.
 */
#include "file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace disc_io {
namespace {

namespace fs = std::filesystem;

struct system_file {
    std::FILE *file;
    std::uint64_t at;  // where the FILE stands, to spare a seek per read
};

bool seek(std::FILE *file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

path_kind kind_of(const fs::file_status &s) {
    if (!fs::exists(s)) return path_kind::missing;
    if (fs::is_regular_file(s)) return path_kind::file;
    if (fs::is_directory(s)) return path_kind::folder;
    if (fs::is_fifo(s)) return path_kind::fifo;
    if (fs::is_character_file(s) || fs::is_block_file(s)) return path_kind::device;
    return path_kind::other;
}

std::string not_a_file(path_kind kind) { return std::string(kind_words(kind)) + ", not a file"; }

#ifdef _WIN32
std::FILE *open_regular(const std::string &path, std::string &error) {
    std::error_code ec;
    const path_kind kind = kind_of(fs::status(fs::path(path), ec));
    // A missing file is let through, so that fopen fails on it and supplies the system's own
    // words.
    if (kind != path_kind::file && kind != path_kind::missing) {
        error = not_a_file(kind);
        return nullptr;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) error = std::strerror(errno);
    return file;
}
#else
// Opened without waiting (a FIFO's open waits for a writer), then held
// to a regular file.
std::FILE *open_regular(const std::string &path, std::string &error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat about;
    // The open descriptor is examined rather than the path, so the check and the later reads
    // concern the same file. errno is turned into text before close, which may change it.
    if (fd < 0 || fstat(fd, &about) != 0) {
        error = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(about.st_mode)) {
        error = not_a_file(S_ISDIR(about.st_mode)    ? path_kind::folder
                           : S_ISFIFO(about.st_mode) ? path_kind::fifo
                           : S_ISCHR(about.st_mode) || S_ISBLK(about.st_mode) ? path_kind::device
                                                                               : path_kind::other);
        ::close(fd);
        return nullptr;
    }
    // Only the opening had to be non-blocking; the other status flags are read back and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor, and the fclose in system_close closes both. On
    // failure it is still ours to close.
    std::FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}
#endif

void *system_open(const std::string &path, std::string &error) {
    std::FILE *file = open_regular(path, error);
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);  // reads come in large blocks
    return new system_file{file, 0};
}

long long system_read_at(void *handle, std::uint64_t offset, std::uint8_t *buffer, std::size_t size) {
    auto *f = static_cast<system_file *>(handle);
    if (f->at != offset && !seek(f->file, offset)) return -1;
    const std::size_t got = std::fread(buffer, 1, size, f->file);
    // A short count without a stream error is the end of the file and is returned as it is, 0 when
    // nothing was left.
    if (got < size && std::ferror(f->file)) {
        std::clearerr(f->file);
        f->at = ~std::uint64_t{0};  // unknown: seek next time
        return -1;
    }
    f->at = offset + got;
    return static_cast<long long>(got);
}

long long system_size(void *handle) {
    auto *f = static_cast<system_file *>(handle);
    // Finding the size moves the stream to its end, so the position is marked unknown. Otherwise a
    // first read at offset 0 would match the stored 0, skip its seek and start at the end.
    f->at = ~std::uint64_t{0};
#ifdef _WIN32
    if (_fseeki64(f->file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(f->file);
#else
    if (fseeko(f->file, 0, SEEK_END) != 0) return -1;
    return static_cast<long long>(ftello(f->file));
#endif
}

void system_close(void *handle) {
    auto *f = static_cast<system_file *>(handle);
    std::fclose(f->file);
    delete f;
}

bool system_list(const std::string &path, std::vector<std::string> &names, std::string &error) {
    std::error_code ec;
    names.clear();
    fs::directory_iterator it(fs::path(path), ec), end;
    // At most 100000 names are taken; reaching that limit ends the listing without an error. A
    // fault in increment ends the loop too, but is reported below.
    for (int n = 0; !ec && it != end && n < 100000; ++n) {
        names.push_back(it->path().filename().string());
        it.increment(ec);
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    // A directory iterator promises no order, so sorting is what makes the result the same each
    // time.
    std::sort(names.begin(), names.end());
    return true;
}

path_kind system_kind(const std::string &path) {
    std::error_code ec;
    const fs::file_status s = fs::status(fs::path(path), ec);
    return ec ? path_kind::missing : kind_of(s);
}

std::string system_real_path(const std::string &path) {
    std::error_code ec;
    // canonical needs the path to exist, so a missing one gives an empty string. An empty path
    // stands for the working directory.
    const fs::path real = fs::canonical(fs::path(path.empty() ? "." : path), ec);
    return ec ? std::string() : real.string();
}

constexpr file_ops system_table{system_open,  system_read_at, system_size,     system_close,
                                system_list,  system_kind,    system_real_path};

}  // namespace

const file_ops &system_files() { return system_table; }

const char *kind_words(path_kind kind) {
    switch (kind) {
        case path_kind::missing: return "not there";
        case path_kind::file: return "a file";
        case path_kind::folder: return "a folder";
        case path_kind::fifo: return "a FIFO";
        case path_kind::device: return "a device";
        case path_kind::other: break;
    }
    return "a socket or the like";
}

bool lies_outside(const file_ops &ops, const std::string &path, const std::string &folder, std::string &where) {
    where = ops.real_path(path);
    const std::string inside = ops.real_path(folder);
    if (where.empty() || inside.empty()) return false;
    const fs::path p(where), f(inside);
    // Compared part by part, not as text: "/a/bc" is outside "/a/b", though its text begins the
    // same. The path is inside when all of the folder's parts are used up, as with "/a/b/c.bin" in
    // "/a/b".
    return std::mismatch(f.begin(), f.end(), p.begin(), p.end()).first != f.end();
}

open_file::~open_file() {
    if (handle_ != nullptr) ops_->close(handle_);
}

bool open_file::open(const std::string &path, std::string &error) {
    std::string why;
    path_ = path;
    handle_ = ops_->open(path, why);
    if (handle_ == nullptr) {
        error = "cannot open '" + path + "': " + why;
        return false;
    }
    // If the size is refused, the handle stays set and the destructor closes it.
    size_ = ops_->size(handle_);
    if (size_ < 0) {
        error = "cannot tell the size of '" + path + "'";
        return false;
    }
    return true;
}

long long open_file::read_at(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const {
    return handle_ == nullptr ? -1 : ops_->read_at(handle_, offset, buffer, size);
}

bool open_file::read_fully(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const long long got = read_at(offset + done, buffer + done, size - done);
        // 0 has to stop the loop as well as -1, or a read past the end would never finish. A
        // request for 0 bytes succeeds without any read.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string join_path(const std::string &folder, const std::string &name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    // A backslash is used only when the folder has backslashes and no forward slash: "C:\disc" and
    // "a" give "C:\disc\a", while "C:/x\y" is joined with "/".
    const bool backslash = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslash ? "\\" : "/") + name;
}

}  // namespace disc_io
