#include <cerrno>
#include <cstring>

#include "program_stream.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#endif

namespace program_stream {

void byte_source::begin_read(std::uint8_t *buffer, std::size_t size) {
    ahead_buffer_ = buffer;
    ahead_size_ = size;
}

long long byte_source::end_read() {
    std::uint8_t *buffer = ahead_buffer_;
    ahead_buffer_ = nullptr;
    return buffer == nullptr ? 0 : read(buffer, ahead_size_);
}

bool file_source::open(const std::string &path, std::string &error) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);  // no CR-LF translation of the stream's bytes
#endif
        file_ = stdin;
        return true;
    }
    // A directory opens on some systems and is refused on others, for
    // reasons of their own: it is named as what it is on every one.
    // Windows' stat does not find a folder by a name that ends in a separator.
    std::string bare = path;
    while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\') && bare[bare.size() - 2] != ':') bare.pop_back();
    struct stat about;
    if (stat(bare.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
        error = "cannot read '" + path + "': it is a directory, not a file";
        return false;
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    owned_ = true;
    // The reader keeps its own window; no second copy in stdio.
    std::setvbuf(file_, nullptr, _IONBF, 0);
#ifndef _WIN32
    // Read from start to end: the system may read further ahead from a disk.
    struct stat st;
    if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode))
        posix_fadvise(fileno(file_), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return true;
}

long long file_source::read(std::uint8_t *buffer, std::size_t size) {
    if (file_ == nullptr) return -1;
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got == 0 && std::ferror(file_)) return -1;
    return static_cast<long long>(got);
}

file_source::~file_source() {
    if (owned_) std::fclose(file_);
}

long long memory_source::read(std::uint8_t *buffer, std::size_t size) {
    const std::size_t n = size < size_ - at_ ? size : size_ - at_;
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<long long>(n);
}

}  // namespace program_stream
