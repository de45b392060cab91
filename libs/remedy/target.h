// The format's table as the remedies use it: the picture a re-encoded
// video is given, the aspect it declares, and the output's streams judged
// by the same limits as a file before any command is printed.
#ifndef VETRO_REMEDY_TARGET_H
#define VETRO_REMEDY_TARGET_H

#include <optional>
#include <vector>

#include "remedy.h"

namespace remedy::detail {

struct picture {
    int width = 0, height = 0;
    long long rate_num = 0, rate_den = 1;
};

// Among the format's legal pictures: the source's frame rate where the
// format has it, else the line system that rate implies (25 Hz for 25 and
// 50, 29.97 Hz for 29.97, 30, 59.94 and 60), else the nearest rate; then
// the source's width where legal at that rate, else the nearest; then the
// height nearest the source's among those. The source's own picture for
// plain MPEG; none when its size or rate is not known. `wide`: only the
// widths that take 16:9.
std::optional<picture> target_picture(disc_format format, const program_stream::video_header &source, bool wide);

// Whether the format takes 16:9 at this width.
bool wide_allowed(disc_format format, int width);

// The shape the pictures are made for (width over height as shown), from
// the aspect code and, for square or MPEG-1 pixel shapes, the stored size.
double display_shape(const program_stream::stream_info &video);

// The most the sound may start after the picture, 90 kHz, as the judge
// holds it.
long long max_start_gap_90k();

// The failures the format's limits find in these streams' headers (none
// for plain MPEG).
std::vector<findings::finding> judge_output(disc_format format, const program_stream::probe_result &predicted);

}  // namespace remedy::detail

#endif
