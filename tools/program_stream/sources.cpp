#include <cerrno>
#include <cstring>

#include "program_stream.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>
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

namespace {
#ifndef _WIN32
// Files smaller than this are read as they are parsed: a second thread
// would cost more than it saves.
constexpr long long ahead_from_size = 16LL << 20;
constexpr std::size_t ahead_block = std::size_t{1} << 19;
// How long a thread that waits for the other first looks again and again
// before it sleeps: a block takes some microseconds each way, less than
// the system takes to wake a sleeping thread.
constexpr int spins_before_sleep = 1000;

bool second_core() {
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
}
#endif
}  // namespace

// The read in flight, where there is one: a thread of its own that reads
// each block the reader asks for while the reader parses the one before.
struct file_source::ahead {
#ifndef _WIN32
    enum : int { idle, asked, done, stop };
    bool usable = false;     // a large regular file opened here, and a second core to read it on
    bool in_flight = false;
    std::atomic<int> state{idle};
    int fd = -1;
    std::uint8_t *buffer = nullptr;
    std::size_t size = 0;
    long long offset = 0;
    long long got = 0;
    std::thread worker;

    // The state once `wanted` holds for it.
    template <typename Wanted>
    int await(Wanted wanted) {
        int s = state.load(std::memory_order_acquire);
        for (int spin = 0; !wanted(s) && spin < spins_before_sleep; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            s = state.load(std::memory_order_acquire);
        }
        while (!wanted(s)) {
            state.wait(s, std::memory_order_acquire);
            s = state.load(std::memory_order_acquire);
        }
        return s;
    }

    void run() {
        for (;;) {
            const int s = await([](int v) { return v == asked || v == stop; });
            if (s == stop) return;
            long long total = 0;
            while (total < static_cast<long long>(size)) {
                const ssize_t n = pread(fd, buffer + total, size - static_cast<std::size_t>(total), offset + total);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    total = -1;
                    break;
                }
                if (n == 0) break;
                total += n;
            }
            got = total;
            state.store(done, std::memory_order_release);
            state.notify_one();
        }
    }

    ~ahead() {
        if (!worker.joinable()) return;
        state.store(stop, std::memory_order_release);
        state.notify_one();
        worker.join();
    }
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
    ahead_->usable = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= ahead_from_size &&
                     second_core();
    ahead_->fd = fileno(file_);
    // Read from start to end: the system may read ahead of the reader further.
    if (S_ISREG(st.st_mode)) posix_fadvise(fileno(file_), 0, 0, POSIX_FADV_SEQUENTIAL);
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
std::size_t file_source::block_size() const { return ahead_->usable ? ahead_block : byte_source::block_size(); }

void file_source::begin_read(std::uint8_t *buffer, std::size_t size) {
    ahead &a = *ahead_;
    if (a.usable && !a.worker.joinable()) {
        try {
            a.worker = std::thread([&a] { a.run(); });
        } catch (const std::system_error &) {
            a.usable = false;  // no thread to be had: from now on, as read() does
        }
    }
    if (!a.usable) return byte_source::begin_read(buffer, size);
    a.buffer = buffer;
    a.size = size;
    a.offset = position_;
    a.in_flight = true;
    a.state.store(ahead::asked, std::memory_order_release);
    a.state.notify_one();
}

long long file_source::end_read() {
    ahead &a = *ahead_;
    if (!a.in_flight) return byte_source::end_read();
    a.in_flight = false;
    a.await([](int v) { return v == ahead::done; });
    a.state.store(ahead::idle, std::memory_order_relaxed);
    if (a.got < 0) return -1;
    position_ += a.got;
    return a.got;
}
#endif

file_source::~file_source() {
    end_read();  // never close under a read in flight
    ahead_.reset();
    if (owned_) std::fclose(file_);
}

long long memory_source::read(std::uint8_t *buffer, std::size_t size) {
    const std::size_t n = size < size_ - at_ ? size : size_ - at_;
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<long long>(n);
}

}  // namespace program_stream
