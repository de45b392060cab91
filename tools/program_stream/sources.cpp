#include <cerrno>
#include <cstring>

#include "program_stream.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <aio.h>
// glibc's aiocb ends in an array of size 0 on 64-bit systems.
#pragma GCC diagnostic ignored "-Wpedantic"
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

// The read in flight, where there is one.
struct file_source::ahead {
#ifndef _WIN32
    bool usable = false;  // a regular file opened here
    bool in_flight = false;
    aiocb request{};
#endif
};

file_source::file_source() : ahead_(new ahead) {}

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
    struct stat st;
    ahead_->usable = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
#endif
    return true;
}

long long file_source::read(std::uint8_t *buffer, std::size_t size) {
    if (file_ == nullptr) return -1;
#ifndef _WIN32
    // Reads ahead leave the file's own position behind.
    if (file_at_ != position_ && fseeko(file_, position_, SEEK_SET) != 0) return -1;
#endif
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got == 0 && std::ferror(file_)) return -1;
    position_ += static_cast<long long>(got);
    file_at_ = position_;
    return static_cast<long long>(got);
}

#ifndef _WIN32
std::size_t file_source::block_size() const {
    return ahead_->usable ? std::size_t{1} << 22 : byte_source::block_size();
}

void file_source::begin_read(std::uint8_t *buffer, std::size_t size) {
    ahead &a = *ahead_;
    if (a.usable) {
        a.request = aiocb{};
        a.request.aio_fildes = fileno(file_);
        a.request.aio_buf = buffer;
        a.request.aio_nbytes = size;
        a.request.aio_offset = position_;
        a.in_flight = aio_read(&a.request) == 0;
        if (a.in_flight) return;
        a.usable = false;  // no asynchronous reads here: from now on, as read() does
    }
    byte_source::begin_read(buffer, size);
}

long long file_source::end_read() {
    ahead &a = *ahead_;
    if (!a.in_flight) return byte_source::end_read();
    a.in_flight = false;
    const aiocb *const list[1] = {&a.request};
    int status;
    while ((status = aio_error(&a.request)) == EINPROGRESS) aio_suspend(list, 1, nullptr);
    const ssize_t got = aio_return(&a.request);
    if (status != 0 || got < 0) return -1;
    position_ += static_cast<long long>(got);
    return static_cast<long long>(got);
}
#endif

file_source::~file_source() {
    end_read();  // never close under a read in flight
    if (owned_) std::fclose(file_);
}

long long memory_source::read(std::uint8_t *buffer, std::size_t size) {
    const std::size_t n = size < size_ - at_ ? size : size_ - at_;
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<long long>(n);
}

}  // namespace program_stream
