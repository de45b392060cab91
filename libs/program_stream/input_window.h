// A fixed window over the program-stream bytes of a source: plain, or the
// user data of the raw sectors of a RIFF/CDXA file (a VCD .dat). Plain
// bytes come in blocks; from a source that reads ahead, the next into a
// second buffer while the first is parsed.
#ifndef VETRO_PROGRAM_STREAM_INPUT_WINDOW_H
#define VETRO_PROGRAM_STREAM_INPUT_WINDOW_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "program_stream.h"

namespace program_stream::detail {

class input_window {
public:
    explicit input_window(byte_source &source);
    ~input_window();
    input_window(const input_window &) = delete;
    input_window &operator=(const input_window &) = delete;
    // Looks at the first bytes: a RIFF/CDXA header is read through, and its
    // sectors are unwrapped from then on. False, with `error`, for a RIFF
    // file that is not CDXA or has no data chunk.
    bool start(read_error &error);
    // At least `n` bytes from data() on, unless the input ends first: the
    // bytes there are. `n` must not exceed `largest`.
    std::size_t ensure(std::size_t n) { return end_ - begin_ >= n || at_end_ ? end_ - begin_ : refill(n); }
    const std::uint8_t *data() const { return buffer_.get() + begin_; }
    void consume(std::size_t n) {
        begin_ += n;
        offset_ += static_cast<long long>(n);
    }
    long long offset() const { return offset_; }  // program-stream bytes before data()
    bool cdxa() const { return cdxa_; }
    // A read error, or a CDXA sector that is none: what and where.
    const read_error &fault() const { return fault_; }

    static constexpr std::size_t largest = 65536 + 6 + 2352;

private:
    std::size_t refill(std::size_t n);
    void take_ahead();
    std::size_t fill_raw(std::uint8_t *to, std::size_t size);
    bool fill_sectors();

    byte_source &source_;
    std::size_t window_;               // bytes asked of the source at a time
    std::size_t capacity_;             // bytes in each buffer: window_ + largest
    // Neither is zeroed, and the second is made at the first read ahead:
    // only bytes read are ever looked at.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::unique_ptr<std::uint8_t[]> spare_;  // read into ahead of need, after room for what is left
    bool ahead_ = false;               // a read into spare_ is in flight
    std::size_t begin_ = 0, end_ = 0;
    long long offset_ = 0;
    bool at_end_ = false;
    bool cdxa_ = false;
    long long file_offset_ = 0;  // bytes of the file taken so far
    read_error fault_;
    std::uint8_t prefix_[12] = {};
    std::size_t prefix_size_ = 0, prefix_used_ = 0;
};

}  // namespace program_stream::detail

#endif
