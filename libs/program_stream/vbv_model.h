// The video buffer (VBV) as the declared rate fills it: the model's
// variable-rate form, where bits enter while it is not full. It is full at
// a part's first picture; each picture leaves whole at its decode time.
#ifndef VETRO_PROGRAM_STREAM_VBV_MODEL_H
#define VETRO_PROGRAM_STREAM_VBV_MODEL_H

#include <algorithm>

#include "program_stream.h"
#include "stream_ids.h"

namespace program_stream {

class vbv_model {
public:
    // What one picture's leaving did: the fullness just before and just
    // after it (bits), and whether it found too few bits there.
    struct step {
        double before = 0, after = 0;
        bool underflow = false;
        bool judged = false;  // a size and a constant rate are declared
    };
    // The next picture, `bytes` long, leaves at `decode_time` (27 MHz);
    // `video` gives the buffer's size and rate at a part's first picture.
    step remove(long long bytes, long long decode_time, const video_header &video) {
        if (!started_ || decode_time < last_) {
            size_ = static_cast<double>(video.vbv_size_units) * 16384.0;
            rate_ = video.bit_rate_variable ? 0 : static_cast<double>(video.bit_rate_units) * 400.0 / formats::clock_hz;
            fullness_ = size_;
            started_ = true;
        } else {
            fullness_ = std::min(size_, fullness_ + rate_ * static_cast<double>(decode_time - last_));
        }
        last_ = decode_time;
        step s;
        s.before = fullness_;
        if (size_ <= 0 || rate_ <= 0) {
            s.after = fullness_;
            return s;
        }
        s.judged = true;
        const double bits = static_cast<double>(bytes) * 8.0;
        s.underflow = bits > fullness_ + 0.5;
        fullness_ = s.underflow ? 0 : fullness_ - bits;
        s.after = fullness_;
        return s;
    }
    // A new clock: the next picture fills the buffer afresh.
    void restart() { started_ = false; }
    double size_bits() const { return size_; }

private:
    bool started_ = false;
    long long last_ = 0;
    double fullness_ = 0, size_ = 0, rate_ = 0;  // bits, bits per tick of the clock
};

}  // namespace program_stream

#endif
