// Gathers a document's series during the probe's one walk: it hears the
// walk's units and pictures beside the replays (no packet's events), and
// the SCR replay's buffers, whose clock it keeps. It keeps a few numbers a
// second and a GOP.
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
    // `result` is the record the walk fills: stream kinds, headers and
    // bytes are read from it as they arrive. `clock` is the SCR replay of
    // the same walk, which hears each event before the collector.
    collector(const program_stream::probe_result &result, const program_stream::delivery_replay &clock);
    // Packs and payloads are not heard.
    void pack(long long, long long, long long, long long) override {}
    void data(std::size_t, long long, long long, long long, long long) override {}
    void unit(std::size_t stream, long long position, long long decode_time) override;
    void end() override;
    void part_start(const program_stream::part &p) override;
    void picture(std::size_t stream, const program_stream::picture_info &p) override;
    void buffer(std::size_t stream, double seconds, long long peak, long long bound) override;
    void late(std::size_t stream, double seconds) override;

    // After the walk: the series, each stream named by its headers.
    document take();

private:
    struct track {
        bool open = false;            // a unit waits for its end
        long long open_position = 0, open_decode = 0;
        double open_seconds = 0;
    };
    stream_series &series(std::size_t stream);
    void close_unit(std::size_t stream, long long end);
    void close_units();
    void close_picture(long long end, double end_s);

    const program_stream::probe_result &result_;
    const program_stream::delivery_replay &clock_;
    document doc_;
    std::vector<track> tracks_;
    std::size_t video_ = static_cast<std::size_t>(-1);
    program_stream::vbv_model vbv_;
    bool picture_open_ = false;          // the latest picture, its size still to come
    long long picture_position_ = 0;
    int picture_type_ = 0;
    double picture_s_ = 0;               // when it is shown until
};

}  // namespace plot

#endif
