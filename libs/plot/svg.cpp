// The picture: panels stacked on one time line, 1280 pixels wide, each
// series drawn with the maximum of its buckets per pixel column.
#include <algorithm>
#include <string>
#include <vector>

#include "markup.h"
#include "plot.h"

namespace plot {
namespace {

// The plot area is 1280 - 90 - 20 = 1170 pixels wide, which is also the number of columns a series
// is reduced to.
constexpr double width = 1280, left = 90, right = 20, plot_width = width - left - right;
// Handed out in stream order and reused from the start after the sixth.
constexpr const char *audio_colours[] = {"#d62728", "#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr const char *type_colours[] = {"#d62728", "#1f77b4", "#2ca02c"};  // I, P, B

using detail::escaped;

std::string px(double v) { return decimal(v, 1); }
void put(std::string &out, double v) { append_decimal(out, v, 1); }

// Text at (x, y), with its anchor and class.
std::string text_at(double x, double y, const std::string &text, const char *anchor = "start",
                    const char *cls = nullptr) {
    return "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\"" +
           (cls ? std::string(" class=\"") + cls + "\"" : std::string()) + ">" + escaped(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char *cls) {
    return "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" + px(y2) + "\" class=\"" +
           cls + "\"/>\n";
}

// One panel: its place and the scale of its values.
struct panel {
    // `duration` and `high` must be above zero, since both are divisors. Values outside the scale
    // are clamped to the frame's edge. SVG's y grows downwards, so larger values get smaller y:
    // with top 130, height 240 and high 1000, the value 250 lies at 370 - 60 = 310.
    double top, height, duration, high;
    double x(double seconds) const { return left + plot_width * std::clamp(seconds / duration, 0.0, 1.0); }
    double y(double value) const { return top + height - height * std::clamp(value / high, 0.0, 1.0); }
};

// The frame, the value grid labelled by `label` at round numbers of
// `unit`, the time ticks below.
template <typename Label>
std::string frame(const panel &p, const std::string &title, Label label, double unit = 1) {
    std::string out = text_at(left, p.top - 6, title, "start", "title");
    out += "<rect x=\"" + px(left) + "\" y=\"" + px(p.top) + "\" width=\"" + px(plot_width) + "\" height=\"" +
           px(p.height) + "\" class=\"frame\"/>\n";
    // The step is chosen in `unit` and scaled back, so that byte scales get round KiB labels. A
    // 224 KiB buffer with a tenth of headroom spans 246.4 KiB; at most four parts means a step of
    // 100, with lines at 100 and 200 KiB.
    const double step = nice_step(p.high / unit, 4) * unit;
    // Starts one step up because the frame's bottom already is the zero line, and stops just short
    // of `high` so that no grid line falls on the top edge.
    for (double v = step; v < p.high * 0.999; v += step) {
        out += line(left, p.y(v), left + plot_width, p.y(v), "grid");
        out += text_at(left - 6, p.y(v) + 4, label(v), "end");
    }
    const double tick = clock_step(p.duration, 12);
    // The small tolerance keeps a tick that lands on the very end. The tick must be positive or
    // the loop would not finish.
    for (double t = 0; t <= p.duration + 1e-9; t += tick) {
        out += line(p.x(t), p.top + p.height, p.x(t), p.top + p.height + 4, "axis");
        out += text_at(p.x(t), p.top + p.height + 16, clock_text(t), "middle");
    }
    return out;
}

// `values[i]` holds over `per_value` seconds from i * per_value, drawn as
// steps, at most one a pixel column; negative values are gaps. A path of
// horizontal and vertical moves: two numbers a step.
std::string steps(const panel &p, const std::vector<double> &values, const char *colour, double per_value = 1) {
    const std::vector<double> columns = max_per_column(values, static_cast<std::size_t>(plot_width));
    // Seconds covered by one column, taken from the number of columns actually returned: 3510
    // one-second values in 1170 columns make 3 s each. Empty input is caught first, as it could
    // divide by zero.
    const double span =
        values.empty() ? 0 : per_value * static_cast<double>(values.size()) / static_cast<double>(columns.size());
    std::string path;
    bool drawing = false;
    // A run of equal values is one step.
    for (std::size_t i = 0, run; i < columns.size(); i = run) {
        // Finds the end of the run; the outer loop then continues from there. With a span of 1,
        // the columns 5, 5, 7, -1, 2 become a move to (0, 5), across to 2, vertically to 7, across
        // to 3, then a new move to (4, 2) and across to 5.
        for (run = i + 1; run < columns.size() && columns[run] == columns[i];) ++run;
        // A gap ends the current subpath, so the next value starts with a move and no line bridges
        // the gap.
        if (columns[i] < 0) {
            drawing = false;
            continue;
        }
        const double y = p.y(columns[i]);
        if (!drawing) {
            path += 'M';
            put(path, p.x(static_cast<double>(i) * span));
            path += ',';
        } else {
            path += 'V';
        }
        put(path, y);
        path += 'H';
        put(path, p.x(static_cast<double>(run) * span));
        drawing = true;
    }
    // Without values, or with gaps only, no element is written.
    if (path.empty()) return {};
    return "<path class=\"series\" stroke=\"" + std::string(colour) + "\" d=\"" + path + "\"/>\n";
}

// Negative entries stay exactly -1 whatever the scale, so `steps` still sees them as gaps.
std::vector<double> as_doubles(const std::vector<long long> &v, double scale) {
    std::vector<double> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] < 0 ? -1 : static_cast<double>(v[i]) * scale;
    return out;
}

// Gives 0 for an empty series but -1 for one made of gaps only, so callers combine it with a floor
// before using it as a scale.
double highest(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Where a series peaks and what it averages, in words.
std::string peak_text(const std::string &name, const std::vector<double> &rates, double duration) {
    if (rates.empty()) return name + ": none";
    // The first of equal peaks is named. Its index is used as its time, so `rates` must hold one
    // value per second.
    const auto peak = std::max_element(rates.begin(), rates.end());
    double sum = 0;
    for (const double r : rates) sum += std::max(0.0, r);
    // Divides by the whole duration, not by the number of values, so seconds after the series ends
    // count as silence: 4, 0 and 8 Mbit/s over 4 s average 3 Mbit/s.
    return name + ": peak " + rate_text(*peak) + " at " + clock_text(static_cast<double>(peak - rates.begin())) +
           ", average " + rate_text(sum / std::max(duration, 1.0));
}

// Each panel method draws at `y`, appends to `out` and moves `y` below itself, so the order of the
// calls is the order on the page. A panel with nothing to show leaves `y` alone. The document is
// held by reference and must outlive this object.
struct drawing {
    drawing(const document &doc, double seconds) : d(doc), duration(seconds) {}
    const document &d;
    double duration;
    double y = 50;  // the next panel's top
    std::string out;

    void rates() {
        // Sized to the longest series, so that every stream's index fits when the sums are made.
        std::vector<double> total(d.seconds(), 0);
        std::vector<std::pair<const stream_series *, std::vector<double>>> series;
        for (const stream_series &s : d.streams) {
            if (s.bytes.empty()) continue;
            series.emplace_back(&s, as_doubles(s.bytes, 8));
            for (std::size_t i = 0; i < s.bytes.size(); ++i) total[i] += static_cast<double>(s.bytes[i]) * 8;
        }
        // The limits count towards the scale so that their lines stay inside the frame even when
        // the stream is far below them. The floor of 1000 keeps the scale above zero when there
        // are no bytes.
        double high = std::max({highest(total), d.limit.total_bit_s, d.limit.video_bit_s});
        const panel p{y, 240, duration, std::max(high * 1.1, 1000.0)};
        out += frame(p, "Bit rate per second", [](double v) { return rate_text(v); });
        // The video's label below its line, the total's above: they lie close.
        if (d.limit.video_bit_s > 0) limit_line(p, d.limit.video_bit_s, d.limit.format + " video limit", 13);
        if (d.limit.total_bit_s > 0) limit_line(p, d.limit.total_bit_s, d.limit.format + " total limit", -4);
        out += "<g class=\"rates\">\n" + steps(p, total, "#333333");
        // The legend is collected apart and appended after the curves, because SVG paints in
        // document order and the text has to lie on top.
        std::string legend = text_at(left + 8, p.top + 16, peak_text("total", total, duration), "start", "legend");
        std::size_t audio = 0;
        for (std::size_t i = 0; i < series.size(); ++i) {
            // Only streams that are not video advance the colour index, so a video stream does not
            // use up an audio colour.
            const char *colour = series[i].first->video ? "#1f77b4" : audio_colours[audio++ % std::size(audio_colours)];
            out += steps(p, series[i].second, colour);
            legend += "<g fill=\"" + std::string(colour) + "\">" +
                      text_at(left + 8, p.top + 32 + 15 * static_cast<double>(i),
                              peak_text(series[i].first->name, series[i].second, duration), "start", "legend") +
                      "</g>\n";
        }
        out += "</g>\n" + legend;
        // The 50 pixels leave room for this panel's time labels and the next panel's title.
        y += p.height + 50;
    }

    // `label_dy` shifts the label from the line: positive puts it below, negative above.
    void limit_line(const panel &p, double value, const std::string &name, double label_dy) {
        out += line(left, p.y(value), left + plot_width, p.y(value), "limit");
        out += text_at(left + plot_width - 4, p.y(value) + label_dy, name + " " + rate_text(value), "end", "limit-label");
    }

    void gop_rates() {
        if (d.gops.empty()) return;
        // Columns that no GOP reaches keep -1 and show as gaps.
        std::vector<double> columns(static_cast<std::size_t>(plot_width), -1);
        double high = 0;
        for (const gop &g : d.gops) {
            if (g.seconds <= 0) continue;
            const double rate = static_cast<double>(g.bytes) * 8 / g.seconds;
            high = std::max(high, rate);
            // Scaling by 1169 rather than 1170 keeps a GOP at the very end within the last column.
            // In 100 s, a GOP from 50 to 50.5 s fills columns 584 to 590.
            const auto from = static_cast<std::size_t>(std::clamp(g.start_s / duration, 0.0, 1.0) * (plot_width - 1));
            const auto to = static_cast<std::size_t>(std::clamp((g.start_s + g.seconds) / duration, 0.0, 1.0) * (plot_width - 1));
            // Both ends are included, so a GOP shorter than a pixel still shows. Where GOPs share
            // a column, the higher rate wins.
            for (std::size_t c = from; c <= std::max(from, to); ++c) columns[c] = std::max(columns[c], rate);
        }
        const panel p{y, 120, duration, std::max(high * 1.1, 1000.0)};
        out += frame(p, "Bit rate per GOP", [](double v) { return rate_text(v); });
        // There is already one value per pixel column, each standing for its share of the
        // duration, so `steps` merges nothing further.
        out += steps(p, columns, "#1f77b4", duration / plot_width);
        y += p.height + 50;
    }

    void vbv() {
        if (d.vbv_size_bits <= 0) return;
        // The model's values are bits and the panel's are bytes, hence the divisions by 8
        // throughout. The tenth of headroom puts the size line below the frame's top.
        const panel p{y, 120, duration, d.vbv_size_bits / 8 * 1.1};
        out += frame(p, "Video buffer (VBV) at the declared rate, size " + size_text(d.vbv_size_bits / 8),
                     [](double v) { return size_text(v); }, 1024);
        out += line(left, p.y(d.vbv_size_bits / 8), left + plot_width, p.y(d.vbv_size_bits / 8), "limit");
        std::vector<double> high(d.vbv_max.size());
        for (std::size_t i = 0; i < high.size(); ++i) high[i] = d.vbv_max[i] < 0 ? -1 : d.vbv_max[i] / 8;
        out += steps(p, high, "#1f77b4");
        // The least it held, the least of each column: how near it came to
        // underflow.
        const std::size_t n = std::min(d.vbv_min.size(), static_cast<std::size_t>(plot_width));
        std::vector<double> low(n, -1);
        for (std::size_t i = 0; i < d.vbv_min.size(); ++i) {
            // Spreads the seconds evenly over the columns: of 2340 seconds, 0 and 1 go to column 0
            // and 2339 to column 1169. With 1170 seconds or fewer, each has its own column.
            double &v = low[i * n / d.vbv_min.size()];
            // A negative `v` means the column has no value yet, so the first real one replaces it
            // rather than being compared with -1.
            if (d.vbv_min[i] >= 0) v = v < 0 ? d.vbv_min[i] / 8 : std::min(v, d.vbv_min[i] / 8);
        }
        // Each low column covers this many seconds, 2 for the 2340 above, which keeps the curve
        // aligned with the maxima.
        out += steps(p, low, "#6baed6", n == 0 ? 1 : static_cast<double>(d.vbv_min.size()) / static_cast<double>(n));
        for (std::size_t i = 0; i < d.vbv_underflows.size(); ++i)
            if (d.vbv_underflows[i] > 0)
                out += "<g class=\"underflow\"><circle cx=\"" + px(p.x(static_cast<double>(i) + 0.5)) + "\" cy=\"" +
                       px(p.y(0)) + "\" r=\"4\"/><title>" + std::to_string(d.vbv_underflows[i]) + " underflow" +
                       (d.vbv_underflows[i] == 1 ? "" : "s") + " at " + clock_text(static_cast<double>(i)) +
                       "</title></g>\n";
        y += p.height + 50;
    }

    void buffers() {
        for (const stream_series &s : d.streams) {
            if (s.buffer_max.empty()) continue;
            const std::vector<double> peaks = as_doubles(s.buffer_max, 1);
            // The added 1 keeps the scale above zero when both the peaks and the bound are 0.
            const panel p{y, 80, duration, std::max(highest(peaks), static_cast<double>(s.buffer_bound)) * 1.1 + 1};
            out += frame(p, "Delivery buffer of " + s.name + (s.buffer_bound > 0 ? ", bound " + size_text(static_cast<double>(s.buffer_bound)) : ""),
                         [](double v) { return size_text(v); }, 1024);
            if (s.buffer_bound > 0) {
                const double b = static_cast<double>(s.buffer_bound);
                out += line(left, p.y(b), left + plot_width, p.y(b), "limit");
            }
            out += steps(p, peaks, s.video ? "#1f77b4" : "#d62728");
            for (std::size_t i = 0; i < s.late.size(); ++i)
                if (s.late[i] > 0)
                    out += "<g class=\"late\"><rect x=\"" + px(p.x(static_cast<double>(i)) - 2) + "\" y=\"" +
                           px(p.top + p.height - 10) + "\" width=\"4\" height=\"10\"/><title>" +
                           std::to_string(s.late[i]) + " late unit" + (s.late[i] == 1 ? "" : "s") + " at " +
                           clock_text(static_cast<double>(i)) + "</title></g>\n";
            y += p.height + 50;
        }
    }

    void gop_strip() {
        if (d.gops.empty()) return;
        const panel p{y, 50, duration, 1};
        out += text_at(left, p.top - 6, "GOPs: I (red), P (blue), B (green) by size", "start", "title");
        out += "<rect x=\"" + px(left) + "\" y=\"" + px(p.top) + "\" width=\"" + px(plot_width) + "\" height=\"" +
               px(p.height) + "\" class=\"frame\"/>\n";
        // Per pixel column, the largest GOP that starts there.
        std::vector<const gop *> columns(static_cast<std::size_t>(plot_width), nullptr);
        // Starts at 1 so that GOPs without bytes do not cause a division by zero below.
        long long most = 1;
        for (const gop &g : d.gops) {
            const auto c = static_cast<std::size_t>(std::clamp(g.start_s / duration, 0.0, 1.0) * (plot_width - 1));
            // Of GOPs with equal size the earlier one stays.
            if (columns[c] == nullptr || columns[c]->bytes < g.bytes) columns[c] = &g;
            most = std::max(most, g.bytes);
        }
        // Bars leave a pixel between them while there is room: 100 GOPs give 11.7 - 1 = 10.7
        // pixels. From 585 GOPs on, the width stays at 1.
        const double column_width = std::max(1.0, plot_width / static_cast<double>(d.gops.size()) - 1);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == nullptr) continue;
            double base = p.top + p.height;
            for (int t = 0; t < 3; ++t) {
                const double h = p.height * static_cast<double>(columns[c]->type_bytes[t]) / static_cast<double>(most);
                if (h <= 0) continue;
                base -= h;
                out += "<rect x=\"";
                put(out, left + static_cast<double>(c));
                out += "\" y=\"";
                put(out, base);
                out += "\" width=\"";
                // Trims a bar near the right end so that it does not leave the frame.
                put(out, std::min(column_width, plot_width - static_cast<double>(c)));
                out += "\" height=\"";
                put(out, h);
                out += "\" fill=\"";
                out += type_colours[t];
                out += "\"/>\n";
            }
        }
        // Less space than after the other panels, since this one has no time labels below it.
        y += p.height + 30;
    }

    // Each finding's mark across every panel, its tag at the top.
    void marks(double top) {
        if (d.marks.empty()) return;
        out += "<g class=\"marks\" data-left=\"" + px(left) + "\" data-width=\"" + px(plot_width) +
               "\" data-duration=\"" + decimal(duration, 3) + "\">\n";
        for (std::size_t i = 0; i < d.marks.size(); ++i) {
            const mark &m = d.marks[i];
            // Serves only to turn times into x positions.
            const panel p{top, y - top, duration, 1};
            const double x = p.x(std::max(0.0, m.time_s));
            const std::string tip = m.tag + " at " + clock_text(std::max(0.0, m.time_s)) +
                                    (m.count > 1 ? " (" + std::to_string(m.count) + " times)" : "") + ": " + m.text +
                                    (m.remedy.empty() ? "" : ". Remedy: " + m.remedy);
            // The HTML page's script finds these groups by the class `mark`, links to them by id
            // and reads `data-tip` and `data-x`. Renaming any of these here means changing the
            // script too.
            out += "<g class=\"mark " + std::string(m.failure ? "failure" : "warning") + "\" id=\"mark-" +
                   std::to_string(i) + "\" data-tag=\"" + m.tag + "\" data-time=\"" + decimal(m.time_s, 3) +
                   "\" data-x=\"" + px(x) + "\" data-tip=\"" + escaped(tip) + "\">";
            out += line(x, top - 14, x, y - 40, "mark-line");
            // Neighbouring tags take turns at three heights, 11 pixels apart, so that close
            // findings stay readable. With `top` at 100 they stand at 82, 71 and 60, below the
            // heading lines at 24 and 40.
            out += text_at(x + 2, top - 18 - 11 * static_cast<double>(i % 3), m.tag, "start", "mark-tag");
            for (std::size_t s = 0; s < m.per_second.size(); ++s)
                if (m.per_second[s] > 0)
                    out += "<rect class=\"occurrence\" x=\"" + px(p.x(static_cast<double>(s)) - 1.5) + "\" y=\"" +
                           px(top - 14) + "\" width=\"3\" height=\"8\"/>";
            // The same text as a title element, so that a viewer can show it without the page's
            // script.
            out += "<title>" + escaped(tip) + "</title></g>\n";
        }
        out += "</g>\n";
    }
};

// The selectors must match the class names written above. The white stroke painted under legend
// and limit labels keeps them readable across the curves.
constexpr const char *style =
    "text{font-family:sans-serif;font-size:11px;fill:#222}"
    ".title{font-size:13px;font-weight:bold}.legend{font-size:12px}"
    ".legend,.limit-label{paint-order:stroke;stroke:#fff;stroke-width:3px}"
    ".frame{fill:none;stroke:#888}.grid{stroke:#ddd}.axis{stroke:#888}"
    ".series{fill:none;stroke-width:1.5}.limit{stroke:#d00;stroke-dasharray:6 4}"
    ".limit-label{fill:#d00}.mark-line{stroke:#c60;stroke-dasharray:2 3}.mark-tag{fill:#c60;font-weight:bold}"
    ".warning .mark-line{stroke:#999}.warning .mark-tag{fill:#777}"
    ".occurrence{fill:#c60}.underflow,.late{fill:#d00}";

}  // namespace

std::string svg(const document &d) {
    // The time line covers both the declared duration and the longest series, so no bucket falls
    // beyond the right edge, and lasts at least 1 s because panels divide by it.
    drawing w(d, std::max({d.duration_s, static_cast<double>(d.seconds()), 1.0}));
    // Findings need 50 more pixels at the top for their staggered tags; the first panel then
    // starts at 130 instead of 80.
    const double marks_top = d.marks.empty() ? 50 : 100;
    w.y = marks_top + 30;
    w.rates();
    w.gop_rates();
    w.vbv();
    w.buffers();
    w.gop_strip();
    // Last, so that the marks are painted over the panels.
    w.marks(marks_top);
    // The height is known only once every panel has moved `y`, so the opening tag is built after
    // the body and put in front of it.
    const double height = w.y + 10;
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"" + px(height) +
                       "\" viewBox=\"0 0 1280 " + px(height) + "\">\n<style>" + style + "</style>\n" +
                       "<rect width=\"1280\" height=\"" + px(height) + "\" fill=\"#fff\"/>\n" +
                       text_at(left, 24, d.title + (d.limit.format.empty() ? "" : " as " + d.limit.format), "start", "title") +
                       text_at(left, 40, "time from the first SCR (h:mm:ss); " + clock_text(d.duration_s) + " in all");
    return head + w.out + "</svg>\n";
}

}  // namespace plot
