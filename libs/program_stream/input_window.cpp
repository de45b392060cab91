#include "input_window.h"

#include <cstring>
#include <string>

namespace program_stream::detail {
namespace {

constexpr std::size_t sector_size = 2352;
constexpr std::uint8_t sector_sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

std::uint32_t little32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

input_window::input_window(byte_source &source)
    : source_(source),
      window_(source.block_size()),
      capacity_(window_ + largest),
      buffer_(new std::uint8_t[capacity_]) {}

input_window::~input_window() {
    if (ahead_) source_.end_read();  // the read must not outlive its buffer
}

// The bytes read ahead, after those still to be used.
void input_window::take_ahead() {
    ahead_ = false;
    const long long got = source_.end_read();
    const std::size_t left = end_ - begin_;
    std::memcpy(spare_.get() + largest - left, buffer_.get() + begin_, left);
    std::swap(buffer_, spare_);
    begin_ = largest - left;
    end_ = largest;
    if (got < 0) {
        fault_ = {"cannot read the input after byte offset " + std::to_string(file_offset_), file_offset_};
        at_end_ = true;
        return;
    }
    end_ += static_cast<std::size_t>(got);
    file_offset_ += got;
    if (got == 0) at_end_ = true;
}

// Bytes of the file itself, the peeked prefix first.
std::size_t input_window::fill_raw(std::uint8_t *to, std::size_t size) {
    std::size_t got = 0;
    while (got < size && prefix_used_ < prefix_size_) to[got++] = prefix_[prefix_used_++];
    while (got < size) {
        const long long n = source_.read(to + got, size - got);
        if (n < 0) {
            fault_ = {"cannot read the input after byte offset " + std::to_string(file_offset_ + static_cast<long long>(got)),
                      file_offset_ + static_cast<long long>(got)};
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    file_offset_ += static_cast<long long>(got);
    return got;
}

bool input_window::start(read_error &error) {
    prefix_size_ = fill_raw(prefix_, sizeof prefix_);
    file_offset_ = 0;
    if (prefix_size_ < 12 || std::memcmp(prefix_, "RIFF", 4) != 0) return true;
    if (std::memcmp(prefix_ + 8, "CDXA", 4) != 0) {
        error = {"a RIFF file that is not CDXA (a VCD .dat): no program stream to read at byte offset 8", 8};
        return false;
    }
    prefix_used_ = prefix_size_;
    file_offset_ = 12;
    // Chunks up to "data"; the others (such as "fmt ") are skipped.
    for (int chunks = 0; chunks < 64; ++chunks) {
        std::uint8_t head[8];
        const long long at = file_offset_;
        if (fill_raw(head, 8) < 8) break;
        const std::uint32_t size = little32(head + 4);
        if (std::memcmp(head, "data", 4) == 0) {
            cdxa_ = true;
            return true;
        }
        std::uint8_t skip[256];
        for (std::uint64_t left = size + (size & 1U); left > 0;) {
            const std::size_t k = left < sizeof skip ? static_cast<std::size_t>(left) : sizeof skip;
            if (fill_raw(skip, k) < k) {
                error = {"the CDXA chunk at byte offset " + std::to_string(at) + " runs past the end of the file", at};
                return false;
            }
            left -= k;
        }
    }
    error = {"a CDXA file without a data chunk (read up to byte offset " + std::to_string(file_offset_) + ")",
             file_offset_};
    return false;
}

// Raw sectors into the window in one read, as many as fit, each
// replaced in place by its user data: 2324 bytes of a Mode 2 Form 2
// sector, 2048 of a Form 1 sector. False at the end or on a fault.
bool input_window::fill_sectors() {
    const std::size_t count = (capacity_ - end_) / sector_size;
    const long long start = file_offset_;
    std::uint8_t *const base = buffer_.get() + end_;
    const std::size_t got = fill_raw(base, count * sector_size);
    if (got == 0) return false;
    std::size_t put = 0;
    for (std::size_t i = 0; i * sector_size < got; ++i) {
        const std::uint8_t *sector = base + i * sector_size;
        const long long at = start + static_cast<long long>(i * sector_size);
        const bool whole = (i + 1) * sector_size <= got;
        if (!whole || std::memcmp(sector, sector_sync, sizeof sector_sync) != 0) {
            if (fault_.message.empty())  // a read fault says more than the cut it leaves
                fault_ = {!whole ? "the CDXA file ends inside the sector at byte offset " + std::to_string(at)
                                 : "the CDXA sector at byte offset " + std::to_string(at) + " has no sync pattern",
                          at};
            end_ += put;
            return false;
        }
        const std::size_t user = (sector[18] & 0x20) != 0 ? 2324 : 2048;
        std::memmove(base + put, sector + 24, user);  // never ahead of the sectors still to unwrap
        put += user;
    }
    end_ += put;
    return fault_.message.empty() && got == count * sector_size;
}

std::size_t input_window::refill(std::size_t n) {
    if (ahead_) take_ahead();
    if (end_ - begin_ < n && begin_ > 0) {  // a read that came short, or none ahead yet
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < n && !at_end_) {
        if (cdxa_) {
            if (!fill_sectors()) at_end_ = true;
        } else {
            const std::size_t got = fill_raw(buffer_.get() + end_, capacity_ - end_);
            end_ += got;
            if (got == 0 || !fault_.message.empty()) at_end_ = true;
        }
    }
    // The next window's bytes come while this one is read, where the source
    // can bring them so; a second buffer is no gain to one that cannot.
    if (!cdxa_ && !at_end_ && source_.reads_ahead()) {
        if (spare_ == nullptr) spare_.reset(new std::uint8_t[capacity_]);
        source_.begin_read(spare_.get() + largest, window_);
        ahead_ = true;
    }
    return end_ - begin_;
}

}  // namespace program_stream::detail
