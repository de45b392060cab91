#include <cerrno>
#include <cstring>

#include "program_stream.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace program_stream {

bool file_source::open(const std::string &path, std::string &error) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);  // no CR-LF translation of the stream's bytes
#endif
        file_ = stdin;
        return true;
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    owned_ = true;
    // The reader keeps its own window; no second copy in stdio.
    std::setvbuf(file_, nullptr, _IONBF, 0);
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
