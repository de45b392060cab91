// A program stream judged as the disc it is for (DVD-Video, SVCD, VCD):
// its layout, video, audio and time stamps against the format's published
// limits, during the probe's one pass. Each finding has a stable tag
// (F001 to F041), a column (failure or warning), where it was first found
// and the facts a remedy needs.
#ifndef VETRO_FILE_JUDGE_H
#define VETRO_FILE_JUDGE_H

#include <memory>
#include <string>
#include <vector>

#include "disc_formats.h"
#include "finding.h"
#include "program_stream.h"

namespace file_judge {

using findings::finding;

// Listens to one walk and judges it as `format`. `result` is the record the
// reader fills during that walk: the judge reads the stream headers from it
// as they arrive. A clock that starts again at a cell start (a part the
// reader names a cell restart) is no finding. `next`, when given, hears
// every event of the walk after the judge (its stamps only if it hears
// stamps): a walk with a judge in it needs no fanout.
class judge final : public program_stream::walk_listener {
public:
    judge(formats::disc_format format, const program_stream::probe_result &result,
          program_stream::walk_listener *next = nullptr);
    ~judge() override;
    void pack(long long offset, long long scr, long long mux_rate, long long sector) override;
    void system_header(long long offset) override;
    void navigation(long long offset, const std::uint8_t *payload, std::size_t size) override;
    void data(std::size_t stream, long long offset, long long position, long long length,
              long long buffer_bound) override;
    void sequence_header(std::size_t stream, long long position) override;
    void gop(std::size_t stream, long long position) override;
    void picture(std::size_t stream, const program_stream::picture_info &p) override;
    void unit(std::size_t stream, long long position, long long decode_time) override;
    void stamps(std::size_t stream, long long offset, long long pts, long long dts) override;
    void part_start(const program_stream::part &p) override;
    void end() override;

    // After the walk: the findings, failures first, each tag once per
    // stream.
    std::vector<finding> findings() const;

private:
    struct state;
    std::unique_ptr<state> state_;
};

// What the stream headers alone settle (picture size, rate, aspect, video
// rate and buffer, audio types, rates and counts), for streams described
// in memory: a file as a remedy would write it, judged before it is made.
std::vector<finding> judge_streams(formats::disc_format format, const program_stream::probe_result &streams);

// Without a format asked for: a warning (F040, F041) when the file looks
// like a disc format, by its picture size and video standard, but misses
// one of that format's defining features. Empty otherwise.
std::vector<finding> near_misses(const program_stream::probe_result &result);

}  // namespace file_judge

#endif
