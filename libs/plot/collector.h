// Gathers a document's series during the probe's one walk: it listens to
// the walk beside the replays, and to the SCR replay's buffers. It keeps a
// few numbers a second and a GOP, nothing per packet.
#ifndef VETRO_PLOT_COLLECTOR_H
#define VETRO_PLOT_COLLECTOR_H

#include <cstddef>
#include <vector>

#include "plot.h"
#include "program_stream.h"
#include "vbv_model.h"

namespace plot {

class collector final : public program_stream::walk_listener, public program_stream::buffer_listener {
public:
    // `result` is the record the walk fills: stream kinds and headers are
    // read from it as they arrive.
    explicit collector(const program_stream::probe_result &result);
    void pack(long long offset, long long scr, long long mux_rate, long long sector) override;
    void data(std::size_t stream, long long offset, long long position, long long length,
              long long buffer_bound) override;
    void unit(std::size_t stream, long long position, long long decode_time) override;
    void end() override;
    void part_start(long long offset) override;
    void picture(std::size_t stream, const program_stream::picture_info &p) override;
    void buffer(std::size_t stream, double seconds, long long peak, long long bound) override;
    void late(std::size_t stream, double seconds) override;

    // After the walk: the series, each stream named by its headers.
    document take();

private:
    struct track {
        long long end = 0;            // the stream's bytes so far
        bool open = false;            // a unit waits for its end
        long long open_position = 0, open_decode = 0;
    };
    double seconds(long long ticks) const;
    stream_series &series(std::size_t stream);
    void close_unit(std::size_t stream, long long end);
    void close_units();
    void close_picture(long long end, double end_s);

    const program_stream::probe_result &result_;
    document doc_;
    std::vector<track> tracks_;
    // The part's clock, as the replay counts it: the parts before, summed,
    // and this one from its first SCR.
    long long first_scr_ = -1, last_scr_ = 0;
    double part_base_ = 0;
    std::size_t video_ = static_cast<std::size_t>(-1);
    program_stream::vbv_model vbv_;
    bool picture_open_ = false;
    program_stream::picture_info picture_;
    double picture_s_ = 0;
};

}  // namespace plot

#endif
