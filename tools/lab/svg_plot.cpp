// The SVG writer and the lab's panels; see svg_plot.h.
#include "svg_plot.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

namespace lab {

namespace {

constexpr double PANEL_WIDTH = 820, PANEL_HEIGHT = 500;
constexpr double LEFT = 80, RIGHT = 270, TOP = 44, BOTTOM = 64;  // margins; the legend sits at the right
constexpr double LOWEST_DECADE = -15;
const char* const COLOURS[] = {"#1f5fa8", "#2a9d3c", "#c8372d"};  // program, complete, uncoded

std::string number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// A tick label 10^exponent, the exponent raised and smaller, as two texts
// (renderers differ in how they shift a span). `right` is where it ends.
std::string power_of_ten_label(double right, double y, int exponent) {
    char base[160], power[160];
    if (exponent == 0) {
        snprintf(base, sizeof base, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"13\" text-anchor=\"end\">1</text>\n",
                 right, y);
        return base;
    }
    std::string digits = std::to_string(exponent);
    double power_width = 6.0 * static_cast<double>(digits.size());
    snprintf(base, sizeof base, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"13\" text-anchor=\"end\">10</text>\n",
             right - power_width, y);
    snprintf(power, sizeof power, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"10\" text-anchor=\"start\">%s</text>\n",
             right - power_width + 0.5, y - 7, digits.c_str());
    return std::string(base) + power;
}

std::string text_element(double x, double y, const std::string& text, const char* anchor, int size = 13,
                         const char* extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"" + extra + ">" + escaped(text) + "</text>\n";
}

std::string line_element(double x1, double y1, double x2, double y2, const std::string& colour, double width,
                         bool dashed = false) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"" +
           (dashed ? " stroke-dasharray=\"7,4\"" : "") + "/>\n";
}

std::string marker_shape(double x, double y, bool square, const std::string& colour) {
    if (square)
        return "<rect x=\"" + number(x - 4) + "\" y=\"" + number(y - 4) +
               "\" width=\"8\" height=\"8\" fill=\"white\" stroke=\"" + colour + "\" stroke-width=\"1.6\"/>\n";
    return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + colour + "\"/>\n";
}

// An arrow pointing down from (x, y): an upper limit.
std::string upper_limit_shape(double x, double y, const std::string& colour) {
    return line_element(x - 5, y, x + 5, y, colour, 1.6) + line_element(x, y, x, y + 14, colour, 1.4) +
           "<path d=\"M" + number(x - 4) + "," + number(y + 10) + " L" + number(x) + "," + number(y + 17) + " L" +
           number(x + 4) + "," + number(y + 10) + " Z\" fill=\"" + colour + "\"/>\n";
}

}  // namespace

AxisRange x_axis_range(const PlotPanel& panel) {
    AxisRange range{INFINITY, -INFINITY};
    auto include = [&](double x) {
        if (panel.x_logarithmic && x <= 0) return;
        range.low = std::min(range.low, x);
        range.high = std::max(range.high, x);
    };
    for (const PlotMarker& marker : panel.markers) include(marker.x);
    for (const PlotCurve& curve : panel.curves)
        for (double x : curve.x) include(x);
    if (!(range.low < range.high)) {
        double middle = isfinite(range.low) ? range.low : (panel.x_logarithmic ? 1e-2 : 0);
        range = panel.x_logarithmic ? AxisRange{middle / 10, middle * 10} : AxisRange{middle - 1, middle + 1};
    }
    if (panel.x_logarithmic) {
        if (panel.x_is_probability) range.high = std::min(range.high, 1.0);
        range.low = pow(10, floor(log10(range.low) + 1e-9));
        range.high = pow(10, ceil(log10(range.high) - 1e-9));
        if (!(range.low < range.high)) range.low = range.high / 10;
    }
    return range;
}

namespace {

using Range = AxisRange;

// Whole decades from below the smallest rate shown up to 1; down to the
// lowest decade when there is none to show.
Range y_range(const PlotPanel& panel) {
    double smallest = pow(10, LOWEST_DECADE);
    bool any = false;
    auto include = [&](double y) {
        if (y <= 0 || y < pow(10, LOWEST_DECADE)) return;
        smallest = any ? std::min(smallest, y) : y;
        any = true;
    };
    for (const PlotMarker& marker : panel.markers) {
        include(marker.y);
        include(marker.low);
        if (marker.upper_limit) include(marker.high / 10);
    }
    for (const PlotCurve& curve : panel.curves)
        for (double y : curve.y) include(std::min(y, 1.0));
    double decade = std::max(LOWEST_DECADE, floor(log10(smallest)));
    return {pow(10, std::min(decade, -1.0)), 1.0};
}

std::string panel_svg(const PlotPanel& panel, double top) {
    const Range xs = x_axis_range(panel), ys = y_range(panel);
    const double left_px = LEFT, right_px = PANEL_WIDTH - RIGHT;
    const double top_px = top + TOP, bottom_px = top + PANEL_HEIGHT - BOTTOM;
    auto px = [&](double x) { return axis_position(x, xs.low, xs.high, panel.x_logarithmic, left_px, right_px); };
    auto py = [&](double y) { return axis_position(std::max(y, ys.low), ys.low, ys.high, true, bottom_px, top_px); };
    std::string svg;
    svg += text_element((left_px + right_px) / 2, top + 26, panel.title, "middle", 16, " font-weight=\"bold\"");

    // Grid and ticks: every decade of the rate, and of p or whole dB along x.
    const int lowest = static_cast<int>(lround(log10(ys.low)));
    const int label_every = (-lowest + 9) / 10;  // at most about ten labels
    for (int decade = lowest; decade <= 0; ++decade) {
        double y = py(pow(10, decade));
        svg += line_element(left_px, y, right_px, y, "#d8d8d8", 1);
        if (decade % label_every == 0) svg += power_of_ten_label(left_px - 8, y + 4, decade);
    }
    if (panel.x_logarithmic) {
        for (int decade = static_cast<int>(lround(log10(xs.low))); decade <= lround(log10(xs.high)); ++decade) {
            double x = px(pow(10, decade));
            svg += line_element(x, top_px, x, bottom_px, "#d8d8d8", 1);
            svg += power_of_ten_label(x + 10, bottom_px + 22, decade);
        }
    } else {
        double span = xs.high - xs.low, step = span <= 12 ? 1 : span <= 24 ? 2 : span <= 60 ? 5 : 10;
        for (double x = ceil(xs.low / step) * step; x <= xs.high + 1e-9; x += step) {
            svg += line_element(px(x), top_px, px(x), bottom_px, "#d8d8d8", 1);
            char label[16];
            snprintf(label, sizeof label, "%g", x);
            svg += text_element(px(x), bottom_px + 20, label, "middle");
        }
    }
    svg += "<rect x=\"" + number(left_px) + "\" y=\"" + number(top_px) + "\" width=\"" + number(right_px - left_px) +
           "\" height=\"" + number(bottom_px - top_px) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\"/>\n";
    svg += text_element((left_px + right_px) / 2, bottom_px + 46, panel.x_label, "middle", 14);
    svg += text_element(0, 0, "error rate", "middle", 14,
                        (" transform=\"translate(" + number(left_px - 56) + "," + number((top_px + bottom_px) / 2) +
                         ") rotate(-90)\"")
                            .c_str());

    // Curves, cut where they leave the plot.
    bool drawn = false;
    for (const PlotCurve& curve : panel.curves) {
        std::string path;
        bool pen_down = false;
        for (size_t k = 0; k < curve.x.size(); ++k) {
            bool inside = curve.y[k] >= ys.low && curve.y[k] <= ys.high && (!panel.x_logarithmic || curve.x[k] > 0);
            if (!inside) {
                pen_down = false;
                continue;
            }
            path += (pen_down ? " L" : " M") + number(px(curve.x[k])) + "," + number(py(curve.y[k]));
            pen_down = true;
        }
        if (path.empty()) continue;
        drawn = true;
        svg += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + curve.colour +
               "\" stroke-width=\"1.8\"" + (curve.dashed ? " stroke-dasharray=\"7,4\"" : "") + "/>\n";
    }
    // Measured points and their intervals.
    for (const PlotMarker& marker : panel.markers) {
        if (panel.x_logarithmic && marker.x <= 0) continue;
        drawn = true;
        double x = px(marker.x) + marker.x_offset_px;
        if (marker.upper_limit) {
            svg += upper_limit_shape(x, py(marker.high), marker.colour);
            continue;
        }
        svg += line_element(x, py(marker.low), x, py(marker.high), marker.colour, 1.3);
        svg += line_element(x - 3, py(marker.low), x + 3, py(marker.low), marker.colour, 1.3);
        svg += line_element(x - 3, py(marker.high), x + 3, py(marker.high), marker.colour, 1.3);
        svg += marker_shape(x, py(marker.y), marker.square, marker.colour);
    }

    // Why the axes are empty, or what they leave out.
    std::vector<std::string> notes = panel.notes;
    if (!drawn && !(panel.curves.empty() && panel.markers.empty()))
        notes.push_back("Every error rate here is below 10^" + std::to_string(static_cast<int>(LOWEST_DECADE)) +
                                ", the lowest decade drawn.");
    double note_y = (top_px + bottom_px) / 2 - 10 * (static_cast<double>(notes.size()) - 1);
    for (const std::string& note : notes) {
        svg += text_element((left_px + right_px) / 2, note_y, note, "middle", 13, " fill=\"#333333\"");
        note_y += 20;
    }

    // Legend.
    double legend_x = right_px + 18, legend_y = top_px + 6;
    for (const PlotCurve& curve : panel.curves) {
        svg += line_element(legend_x, legend_y, legend_x + 30, legend_y, curve.colour, 1.8, curve.dashed);
        svg += text_element(legend_x + 38, legend_y + 4, curve.label, "start", 12);
        legend_y += 20;
    }
    legend_y += 8;
    svg += text_element(legend_x, legend_y, "Measured (interval shown):", "start", 12);
    legend_y += 20;
    svg += marker_shape(legend_x + 15, legend_y - 4, false, "#444444");
    svg += text_element(legend_x + 38, legend_y, "bit error rate", "start", 12);
    legend_y += 20;
    svg += marker_shape(legend_x + 15, legend_y - 4, true, "#444444");
    svg += text_element(legend_x + 38, legend_y, "word error rate", "start", 12);
    legend_y += 20;
    svg += upper_limit_shape(legend_x + 15, legend_y - 12, "#444444");
    svg += text_element(legend_x + 38, legend_y, "no error seen: upper limit", "start", 12);
    return svg;
}

}  // namespace

double axis_position(double value, double low, double high, bool logarithmic, double from_px, double to_px) {
    double t = logarithmic ? (log10(value) - log10(low)) / (log10(high) - log10(low)) : (value - low) / (high - low);
    return from_px + t * (to_px - from_px);
}

std::string svg_document(const std::vector<PlotPanel>& panels) {
    const double height = PANEL_HEIGHT * static_cast<double>(std::max<size_t>(panels.size(), 1));
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(PANEL_WIDTH) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(PANEL_WIDTH) + " " + number(height) +
                      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (size_t k = 0; k < panels.size(); ++k) svg += panel_svg(panels[k], PANEL_HEIGHT * static_cast<double>(k));
    return svg + "</svg>\n";
}

std::vector<PlotPanel> error_rate_panels(const std::vector<Row>& rows, const ExactTables& exact) {
    std::vector<PlotPanel> panels;
    for (ChannelKind kind : {ChannelKind::awgn, ChannelKind::bsc}) {
        double low = INFINITY, high = -INFINITY;
        bool present = false, p_zero = false;
        for (const Row& row : rows) {
            if (row.point.kind != kind) continue;
            present = true;
            double x = kind == ChannelKind::awgn ? row.point.ebn0_db : row.point.coded_flip;
            if (kind == ChannelKind::bsc && x <= 0) {
                p_zero = true;
                continue;
            }
            low = std::min(low, x);
            high = std::max(high, x);
        }
        if (!present) continue;
        PlotPanel panel;
        panel.x_logarithmic = panel.x_is_probability = kind == ChannelKind::bsc;
        if (p_zero)
            panel.notes.push_back(low <= high ? "p = 0 is left out: no bit is flipped, no error occurs."
                                              : "p = 0: no bit is flipped, no error occurs; nothing to draw.");
        if (!(low <= high)) {
            panel.title = "Binary symmetric channel";
            panel.x_label = "flip probability p of each bit sent";
            panels.push_back(panel);
            continue;
        }
        if (kind == ChannelKind::awgn) {
            panel.title = "BPSK over AWGN, hard decisions (code rate 1/2)";
            panel.x_label = "Eb/N0 (dB)";
            if (low == high) low -= 1, high += 1;
        } else {
            panel.title = "Binary symmetric channel";
            panel.x_label = "flip probability p of each bit sent";
            if (low == high) low /= 10, high = std::min(1.0, high * 10);
        }
        // The exact curves, sampled finely across the range.
        const int samples = 240;
        const char* const names[] = {"program decoder", "complete decoder", "uncoded"};
        PlotCurve curves[3][2];  // [decoder][bit, word]
        for (int d = 0; d < 3; ++d)
            for (int word = 0; word < 2; ++word)
                curves[d][word] = {std::string(names[d]) + (word ? ", word" : ", bit"), COLOURS[d], word == 1, {}, {}};
        for (int k = 0; k <= samples; ++k) {
            double t = static_cast<double>(k) / samples;
            double x = panel.x_logarithmic ? low * pow(high / low, t) : low + (high - low) * t;
            Point point = kind == ChannelKind::awgn ? awgn_point(x) : bsc_point(x);
            ExactRates rates[3] = {decoder_rates(exact.program, point.coded_flip),
                                   decoder_rates(exact.complete, point.coded_flip), uncoded_rates(point.uncoded_flip)};
            for (int d = 0; d < 3; ++d) {
                curves[d][0].x.push_back(x);
                curves[d][0].y.push_back(rates[d].bit);
                curves[d][1].x.push_back(x);
                curves[d][1].y.push_back(rates[d].word);
            }
        }
        for (int word = 0; word < 2; ++word)
            for (int d = 0; d < 3; ++d) panel.curves.push_back(curves[d][word]);

        for (const Row& row : rows) {
            if (!row.measured || row.point.kind != kind || row.frames == 0) continue;
            int d = static_cast<int>(row.decoder);
            double x = kind == ChannelKind::awgn ? row.point.ebn0_db : row.point.coded_flip;
            double offset = (d - 1) * 5.0;
            double frames = static_cast<double>(row.frames);
            panel.markers.push_back({x, row.counts.bit_errors() / (frames * DATA_BITS), row.bit.low, row.bit.high,
                                     row.counts.bit_errors() == 0, false, COLOURS[d], offset});
            panel.markers.push_back({x, row.counts.word_errors / frames, row.word.low, row.word.high,
                                     row.counts.word_errors == 0, true, COLOURS[d], offset});
        }
        panels.push_back(panel);
    }
    return panels;
}

}  // namespace lab
