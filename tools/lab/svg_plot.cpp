// The SVG writer and the lab's panels; see svg_plot.h.
#include "svg_plot.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "numbers.h"

namespace lab {

namespace {

// Sizes in pixels. The margins leave a plot area of 1000 - 84 - 400 = 516 by 540 - 44 - 64 = 432
// in each panel.
constexpr double PANEL_WIDTH = 1000, PANEL_HEIGHT = 540;
constexpr double LEFT = 84, RIGHT = 400, TOP = 44, BOTTOM = 64;  // margins; the legend sits at the right
// The rate axis goes no lower than 10^-20: y_range ignores smaller values when it picks the
// decades, and panel_svg lifts the pen where a curve drops below the axis.
constexpr int LOWEST_DECADE = -20;
constexpr unsigned LEGEND_COLUMNS = 50;  // characters of a legend line

// One style per decoder: colour (Okabe and Ito's, told apart by most
// readers), the dashes of its exact curve and its markers' shape.
struct DecoderStyle {
    const char* colour;
    const char* dashes;
    MarkerShape shape;
};
// Indexed by decoder number, so the order must match DECODERS. An empty dash string means a solid
// line.
const DecoderStyle STYLES[DECODER_COUNT] = {
    {"#0072b2", "", MarkerShape::SQUARE},      {"#009e73", "9,4", MarkerShape::CIRCLE},
    {"#cc79a7", "", MarkerShape::TRIANGLE},    {"#e69f00", "", MarkerShape::DIAMOND},
    {"#d55e00", "2,3", MarkerShape::CROSS},
};
// SVG dash lists alternate drawn and blank lengths. The union and de Caen curves share the
// maximum-likelihood decoder's colour, so their dashes are what tells them apart.
const char* const UNION_DASHES = "12,3,2,3";
const char* const DE_CAEN_DASHES = "5,2";
const char* const SPHERE_PACKING_DASHES = "1,2,1,6";
const char* const LIMIT_DASHES = "8,3,2,3";

// Used for coordinates and widths, so positions are rounded to a hundredth of a pixel. snprintf
// cuts a longer number to the buffer instead of overrunning it.
std::string number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// One pass over the source characters, so the ampersand of an entity just written is not escaped
// again. text_element calls this itself; its callers pass plain text, as escaping beforehand would
// show the entities literally.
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

// 10 to a power, the exponent in superscript digits.
std::string power_of_ten(int exponent) {
    // Indexed by digit value. The sign is written separately and the digits come from the absolute
    // value, so the lookup never meets a minus sign.
    static const char* const digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                         "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string text = "10";
    if (exponent < 0) text += "\u207b";
    for (char c : std::to_string(exponent < 0 ? -exponent : exponent)) text += digits[c - '0'];
    return text;
}

std::string format_limit(double limit_db) {
    char text[96];
    snprintf(text, sizeof text, "Shannon limit, binary input, R = 1/2: %.2f dB", limit_db);
    return text;
}

// Two significant digits, not two decimals, so small probabilities stay readable: 0.0123 becomes
// "p = 0.012".
std::string format_p(double p) {
    char text[32];
    snprintf(text, sizeof text, "p = %.2g", p);
    return text;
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
    // The exponent's width is estimated at 6 pixels a character, sign included. For -12 that is
    // 18, so the "10" ends 18 pixels left of `right` and the exponent starts half a pixel after
    // it, 7 pixels higher.
    std::string digits = std::to_string(exponent);
    double power_width = 6.0 * static_cast<double>(digits.size());
    snprintf(base, sizeof base, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"13\" text-anchor=\"end\">10</text>\n",
             right - power_width, y);
    snprintf(power, sizeof power, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"10\" text-anchor=\"start\">%s</text>\n",
             right - power_width + 0.5, y - 7, digits.c_str());
    return std::string(base) + power;
}

// `text` is escaped, but `anchor` and `extra` go into the tag as they are. `extra` must begin with
// a space, or it would run into the attribute before it.
std::string text_element(double x, double y, const std::string& text, const char* anchor, int size = 13,
                         const char* extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"" + extra + ">" + escaped(text) + "</text>\n";
}

std::string line_element(double x1, double y1, double x2, double y2, const std::string& colour, double width,
                         const std::string& dashes = "") {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"" +
           (dashes.empty() ? "" : " stroke-dasharray=\"" + dashes + "\"") + "/>\n";
}

std::string marker_shape(double x, double y, MarkerShape shape, const std::string& colour) {
    // This begins with the quote that closes the fill attribute, so a shape that appends it must
    // leave its fill value open, as in fill="white. The filled circle and diamond close their own
    // tags instead.
    const std::string stroke = "\" stroke=\"" + colour + "\" stroke-width=\"1.6\"/>\n";
    switch (shape) {
        case MarkerShape::SQUARE:
            return "<rect x=\"" + number(x - 4) + "\" y=\"" + number(y - 4) +
                   "\" width=\"8\" height=\"8\" fill=\"white" + stroke;
        case MarkerShape::CIRCLE:
            return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + colour + "\"/>\n";
        case MarkerShape::TRIANGLE:
            return "<path d=\"M" + number(x) + "," + number(y - 5) + " L" + number(x + 5) + "," + number(y + 4) + " L" +
                   number(x - 5) + "," + number(y + 4) + " Z\" fill=\"white" + stroke;
        case MarkerShape::DIAMOND:
            return "<path d=\"M" + number(x) + "," + number(y - 5) + " L" + number(x + 5) + "," + number(y) + " L" +
                   number(x) + "," + number(y + 5) + " L" + number(x - 5) + "," + number(y) + " Z\" fill=\"" + colour +
                   "\"/>\n";
        case MarkerShape::CROSS: break;
    }
    // The cross is the one shape made of two lines; it leaves the switch by `break` to reach this
    // return.
    return line_element(x - 4, y - 4, x + 4, y + 4, colour, 1.8) + line_element(x - 4, y + 4, x + 4, y - 4, colour, 1.8);
}

// An arrow pointing down from (x, y): an upper limit.
std::string upper_limit_shape(double x, double y, const std::string& colour) {
    // The bar sits at the limit itself and the tip 17 pixels lower. The length is fixed and says
    // nothing about how far below the true rate may lie.
    return line_element(x - 5, y, x + 5, y, colour, 1.6) + line_element(x, y, x, y + 14, colour, 1.4) +
           "<path d=\"M" + number(x - 4) + "," + number(y + 10) + " L" + number(x) + "," + number(y + 17) + " L" +
           number(x + 4) + "," + number(y + 10) + " Z\" fill=\"" + colour + "\"/>\n";
}

// A legend text, wrapped; returns the height it took.
double legend_text(std::string& svg, double x, double y, const std::string& text) {
    // `y` is the baseline of the first line and each line adds 15 pixels. Text without a line
    // break still takes one pass, so the returned height is at least 15 and the caller can place
    // the next entry from it.
    std::string lines = wrapped(text, LEGEND_COLUMNS);
    double height = 0;
    for (size_t start = 0;;) {
        size_t end = lines.find('\n', start);
        svg += text_element(x, y + height, lines.substr(start, end - start), "start", 12);
        height += 15;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return height;
}

}  // namespace

AxisRange x_axis_range(const PlotPanel& panel) {
    // Reversed infinities mark an empty range: the first value included replaces both ends, and
    // with none included the test below sees low above high.
    AxisRange range{INFINITY, -INFINITY};
    auto include = [&](double x) {
        if (panel.x_logarithmic && x <= 0) return;
        range.low = std::min(range.low, x);
        range.high = std::max(range.high, x);
    };
    for (const PlotMarker& marker : panel.markers) include(marker.x);
    for (const PlotCurve& curve : panel.curves)
        for (double x : curve.x) include(x);
    // Catches both no value at all and a single one, which would give axis_position a zero width
    // to divide by. A lone 0.02 on a logarithmic axis becomes 0.002 to 0.2, then whole decades
    // from 0.001 to 1; a lone 4 dB becomes 3 to 5 before the margin.
    if (!(range.low < range.high)) {
        double middle = isfinite(range.low) ? range.low : (panel.x_logarithmic ? 1e-2 : 0);
        range = panel.x_logarithmic ? AxisRange{middle / 10, middle * 10} : AxisRange{middle - 1, middle + 1};
    }
    if (panel.x_logarithmic) {
        if (panel.x_is_probability) range.high = std::min(range.high, 1.0);
        // The 1e-9 absorbs rounding in log10. Without it, an end at 0.001 whose logarithm came out
        // just under -3 would add an empty decade.
        range.low = pow(10, floor(log10(range.low) + 1e-9));
        range.high = pow(10, ceil(log10(range.high) - 1e-9));
        // Capping a probability at 1 can leave both ends at 1, so the axis is reopened one decade
        // downwards.
        if (!(range.low < range.high)) range.low = range.high / 10;
    } else {  // room for the markers at the ends
        const double margin = 0.03 * (range.high - range.low);
        range = {range.low - margin, range.high + margin};
    }
    return range;
}

namespace {

// Whole decades from below the smallest rate shown up to 1; down to the
// lowest decade when there is none to show.
AxisRange y_range(const PlotPanel& panel) {
    const double lowest = pow(10, LOWEST_DECADE);
    double smallest = lowest;
    bool any = false;
    auto include = [&](double y) {
        // Written as a negation so that NaN is rejected too. An interval that reaches down to 0 is
        // also skipped, as it would otherwise ask for endless decades.
        if (!(y >= lowest)) return;
        smallest = any ? std::min(smallest, y) : y;
        any = true;
    };
    for (const PlotMarker& marker : panel.markers) {
        include(marker.y);
        include(marker.low);
        // The arrow hangs down from the upper end of the interval, so a further decade is asked
        // for to give it room.
        if (marker.upper_limit) include(marker.high / 10);
    }
    // A bound can exceed 1 where it says nothing. Cut to 1, it still counts as a value shown but
    // does not affect the lower end.
    for (const PlotCurve& curve : panel.curves)
        for (double y : curve.y) include(std::min(y, 1.0));
    // A smallest rate of 3e-5 gives decade -5, so the axis runs from 1e-5. With nothing to show
    // `smallest` is still the lowest decade. The cap at -1 keeps at least one decade on the axis
    // when all rates are near 1.
    double decade = std::max<double>(LOWEST_DECADE, floor(log10(smallest)));
    return {pow(10, std::min(decade, -1.0)), 1.0};
}

// Returns a fragment that svg_document wraps, shifted down by `top`. SVG paints in document order,
// so the sequence matters: grid first, then frame, limits, curves, crossovers and markers, with
// the notes and legend last.
std::string panel_svg(const PlotPanel& panel, double top) {
    const AxisRange xs = x_axis_range(panel), ys = y_range(panel);
    const double left_px = LEFT, right_px = PANEL_WIDTH - RIGHT;
    const double top_px = top + TOP, bottom_px = top + PANEL_HEIGHT - BOTTOM;
    auto px = [&](double x) { return axis_position(x, xs.low, xs.high, panel.x_logarithmic, left_px, right_px); };
    // Pixels grow downwards, so the range is given from bottom to top. A value below the axis is
    // raised to its lower end, which keeps an interval reaching 0 away from the logarithm and
    // draws it down to the frame.
    auto py = [&](double y) { return axis_position(std::max(y, ys.low), ys.low, ys.high, true, bottom_px, top_px); };
    auto inside_x = [&](double x) { return x >= xs.low && x <= xs.high && (!panel.x_logarithmic || x > 0); };
    std::string svg;
    svg += text_element((left_px + right_px) / 2, top + 26, panel.title, "middle", 15, " font-weight=\"bold\"");

    // Grid and ticks: every decade of the rate, and of p or whole dB along x.
    const int lowest = static_cast<int>(lround(log10(ys.low)));
    // Counted from 10^0 downwards: ten decades or fewer are all labelled, while 20 give (20 + 9) /
    // 10 = 2, so every second one is. `lowest` is at most -1, which keeps this at least 1 for the
    // remainder below.
    const int label_every = (-lowest + 9) / 10;  // at most about ten labels
    for (int decade = lowest; decade <= 0; ++decade) {
        double y = py(pow(10, decade));
        svg += line_element(left_px, y, right_px, y, "#dddddd", 1);
        if (decade % label_every == 0) svg += power_of_ten_label(left_px - 8, y + 4, decade);
    }
    if (panel.x_logarithmic) {
        const int first = static_cast<int>(lround(log10(xs.low))), last = static_cast<int>(lround(log10(xs.high)));
        const int every = (last - first + 9) / 10;
        for (int decade = first; decade <= last; ++decade) {
            double x = px(pow(10, decade));
            svg += line_element(x, top_px, x, bottom_px, "#dddddd", 1);
            // Here labels are counted from the first decade, so the left end always has one. The
            // label ends 10 pixels right of its line, which roughly centres it.
            if ((decade - first) % std::max(every, 1) == 0) svg += power_of_ten_label(x + 10, bottom_px + 22, decade);
        }
    } else {
        // The step grows with the span to keep labels apart. An axis from 2.94 to 5.06 has step 1,
        // and rounding the low end up starts the ticks at 3. The 1e-9 keeps a last tick that
        // repeated addition left slightly too high.
        double span = xs.high - xs.low, step = span <= 12 ? 1 : span <= 24 ? 2 : span <= 60 ? 5 : 10;
        for (double x = ceil(xs.low / step) * step; x <= xs.high + 1e-9; x += step) {
            svg += line_element(px(x), top_px, px(x), bottom_px, "#dddddd", 1);
            svg += text_element(px(x), bottom_px + 20, shortest_decimal(x), "middle");
        }
    }
    svg += "<rect x=\"" + number(left_px) + "\" y=\"" + number(top_px) + "\" width=\"" + number(right_px - left_px) +
           "\" height=\"" + number(bottom_px - top_px) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\"/>\n";
    svg += text_element((left_px + right_px) / 2, bottom_px + 46, panel.x_label, "middle", 14);
    // Placed at the origin, then moved and turned by the transform, so it rotates about its own
    // middle. The temporary string behind c_str() lives until the call has returned.
    svg += text_element(0, 0, panel.y_label, "middle", 14,
                        (" transform=\"translate(" + number(left_px - 58) + "," + number((top_px + bottom_px) / 2) +
                         ") rotate(-90)\"")
                            .c_str());

    // The limits, behind the curves.
    for (const VerticalLine& line : panel.verticals)
        if (inside_x(line.x)) svg += line_element(px(line.x), top_px, px(line.x), bottom_px, line.colour, 1.6, line.dashes);
    // Curves, cut where they leave the plot.
    bool drawn = false;
    // A sample outside the plot lifts the pen and the next one inside starts a new piece with M,
    // so no line bridges the gap. Samples are tested, not segments: a curve stops at its last
    // sample inside, without being extended to the frame.
    for (const PlotCurve& curve : panel.curves) {
        std::string path;
        bool pen_down = false;
        for (size_t k = 0; k < curve.x.size(); ++k) {
            bool inside = curve.y[k] >= ys.low && curve.y[k] <= ys.high && inside_x(curve.x[k]);
            if (!inside) {
                pen_down = false;
                continue;
            }
            path += (pen_down ? " L" : " M") + number(px(curve.x[k])) + "," + number(py(curve.y[k]));
            pen_down = true;
        }
        // A curve with no sample inside draws nothing and does not count as drawn, though its
        // legend entry is still written below.
        if (path.empty()) continue;
        drawn = true;
        // Each command was added with a leading space; substr(1) drops the first.
        svg += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + curve.colour + "\" stroke-width=\"" +
               number(curve.width) + "\"" +
               (curve.dashes.empty() ? "" : " stroke-dasharray=\"" + curve.dashes + "\"") + "/>\n";
    }
    // Labels alternate above and below by list position, counting skipped crossovers too.
    for (size_t k = 0; k < panel.crossovers.size(); ++k) {
        const Crossover& crossing = panel.crossovers[k];
        if (!inside_x(crossing.x) || !(crossing.y >= ys.low)) continue;
        const double x = px(crossing.x), y = py(crossing.y);
        svg += "<path d=\"M" + number(x) + "," + number(y - 6) + " L" + number(x + 6) + "," + number(y) + " L" +
               number(x) + "," + number(y + 6) + " L" + number(x - 6) + "," + number(y) +
               " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
        svg += text_element(x + 8, k % 2 == 0 ? y - 8 : y + 18, crossing.label, "start", 11);  // neighbours apart
    }
    // Measured points and their intervals.
    for (const PlotMarker& marker : panel.markers) {
        if (!inside_x(marker.x)) continue;
        drawn = true;
        // The offset shifts the marker on the page alone, so that decoders measured at the same
        // point do not cover each other. Whether it lies on the axis is judged from the true x.
        double x = px(marker.x) + marker.x_offset_px;
        // A rate of zero has no place on a logarithmic axis, so only the arrow at the interval's
        // upper end is drawn, with no bar and no marker.
        if (marker.upper_limit) {
            svg += upper_limit_shape(x, py(marker.high), marker.colour);
            continue;
        }
        svg += line_element(x, py(marker.low), x, py(marker.high), marker.colour, 1.3);
        svg += line_element(x - 3, py(marker.low), x + 3, py(marker.low), marker.colour, 1.3);
        svg += line_element(x - 3, py(marker.high), x + 3, py(marker.high), marker.colour, 1.3);
        svg += marker_shape(x, py(marker.y), marker.shape, marker.colour);
    }

    // Why the axes are empty, or what they leave out.
    std::vector<std::string> notes = panel.notes;
    // Applies only when the panel was given data and none of it fell inside. A panel without
    // curves or markers, such as one with p = 0 alone, already carries its own note.
    if (!drawn && !(panel.curves.empty() && panel.markers.empty()))
        notes.push_back("Every error rate here is below " + power_of_ten(LOWEST_DECADE) + ", the lowest decade drawn.");
    // Centres the block of notes, which are 20 pixels apart: one note sits at the middle, and
    // three start 20 pixels above it.
    double note_y = (top_px + bottom_px) / 2 - 10 * (static_cast<double>(notes.size()) - 1);
    for (const std::string& note : notes) {
        svg += text_element((left_px + right_px) / 2, note_y, note, "middle", 13, " fill=\"#333333\"");
        note_y += 20;
    }

    // Legend.
    const double legend_x = right_px + 18;
    // The baseline of the next entry. Symbols are drawn 4 pixels above it to sit level with the
    // text, and each entry moves it on by the height its wrapped text took, so long labels do not
    // overlap.
    double legend_y = top_px + 6;
    for (const PlotCurve& curve : panel.curves) {
        svg += line_element(legend_x, legend_y - 4, legend_x + 30, legend_y - 4, curve.colour, curve.width, curve.dashes);
        legend_y += legend_text(svg, legend_x + 38, legend_y, curve.label) + 4;
    }
    for (const VerticalLine& line : panel.verticals) {
        svg += line_element(legend_x, legend_y - 4, legend_x + 30, legend_y - 4, line.colour, 1.6, line.dashes);
        // A limit outside the x range is not drawn, yet it stays in the legend with a remark, so
        // the reader still learns its value.
        legend_y += legend_text(svg, legend_x + 38, legend_y, line.label + (inside_x(line.x) ? "" : " (off the axis)")) + 4;
    }
    if (!panel.crossovers.empty()) {
        svg += "<path d=\"M" + number(legend_x + 15) + "," + number(legend_y - 10) + " L" + number(legend_x + 21) + "," +
               number(legend_y - 4) + " L" + number(legend_x + 15) + "," + number(legend_y + 2) + " L" +
               number(legend_x + 9) + "," + number(legend_y - 4) + " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
        legend_y += legend_text(svg, legend_x + 38, legend_y,
                                "coding-gain crossover: the coded bit error rate falls below the bare one") + 4;
    }
    if (!panel.legend_markers.empty()) {
        legend_y += 6;
        legend_y += legend_text(svg, legend_x, legend_y, panel.markers_heading) + 4;
        for (const PlotLegendMarker& entry : panel.legend_markers) {
            svg += marker_shape(legend_x + 15, legend_y - 4, entry.shape, entry.colour);
            legend_y += legend_text(svg, legend_x + 38, legend_y, entry.label) + 4;
        }
        // The arrow is explained whenever measured decoders are listed, even if no marker in this
        // panel is an upper limit.
        svg += upper_limit_shape(legend_x + 15, legend_y - 12, "#444444");
        legend_y += legend_text(svg, legend_x + 38, legend_y, "no error seen: upper limit");
    }
    return svg;
}

// The exact and bound curves of a channel, sampled over its points' range.
struct Samples {
    std::vector<double> x;
    std::vector<ExactRates> exact[DECODER_COUNT];
};

}  // namespace

// Needs low < high, and on a logarithmic axis positive values; the range functions and the
// callers' clamps see to both. from_px may exceed to_px, as it does for rates. On an axis from
// 1e-4 to 1, the value 0.01 gives t = 0.5, halfway.
double axis_position(double value, double low, double high, bool logarithmic, double from_px, double to_px) {
    double t = logarithmic ? (log10(value) - log10(low)) / (log10(high) - log10(low)) : (value - low) / (high - low);
    return from_px + t * (to_px - from_px);
}

std::string svg_document(const std::vector<PlotPanel>& panels) {
    // Panels are stacked in list order, one panel height each. An empty list still gives a valid
    // blank page of one panel's height.
    const double height = PANEL_HEIGHT * static_cast<double>(std::max<size_t>(panels.size(), 1));
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(PANEL_WIDTH) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(PANEL_WIDTH) + " " + number(height) +
                      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (size_t k = 0; k < panels.size(); ++k) svg += panel_svg(panels[k], PANEL_HEIGHT * static_cast<double>(k));
    return svg + "</svg>\n";
}

// Samples are paired by index, so both curves must be sampled at the same x. The first change from
// above to not above is returned; a curve already below at the first sample has no crossover
// unless it rises above later. NAN means none, and callers must test for it.
double crossover(const PlotCurve& coded, const PlotCurve& bare) {
    auto above = [&](size_t k) { return coded.y[k] > bare.y[k]; };
    for (size_t k = 1; k < coded.x.size() && k < bare.x.size(); ++k) {
        // All four rates must be positive, as their ratios go through a logarithm; a rate that
        // underflowed to 0 skips the segment.
        if (!(coded.y[k] > 0 && bare.y[k] > 0 && coded.y[k - 1] > 0 && bare.y[k - 1] > 0)) continue;
        if (above(k - 1) && !above(k)) {
            // The logarithms' difference is near linear over one segment.
            const double before = log(coded.y[k - 1] / bare.y[k - 1]), after = log(coded.y[k] / bare.y[k]);
            // `before` is above 0 and `after` at most 0, so the divisor is positive and t lies
            // between 0 and 1. Logarithms of 0.3 and -0.1 give t = 0.75, three quarters of the way
            // along the segment.
            const double t = before / (before - after);
            return coded.x[k - 1] + t * (coded.x[k] - coded.x[k - 1]);
        }
    }
    return NAN;
}

std::vector<PlotPanel> error_rate_panels(const std::vector<Row>& rows, const ExactTables& exact,
                                         const MaximumLikelihoodBounds& bounds, double family_confidence,
                                         double shannon_limit_db) {
    std::vector<PlotPanel> panels;
    // Each channel with rows adds a word panel and then a bit panel. The range of its rows is
    // found first, because the curves are sampled across it; crossovers need those curves, and the
    // measured markers come last.
    for (ChannelKind kind : {ChannelKind::AWGN, ChannelKind::BSC}) {
        const bool awgn = kind == ChannelKind::AWGN;
        double low = INFINITY, high = -INFINITY;
        bool present = false, p_zero = false, importance = false;
        for (const Row& row : rows) {
            if (row.point.kind != kind) continue;
            present = true;
            importance |= row.kind == RowKind::MEASURED && row.method == Method::IMPORTANCE_SAMPLING;
            double x = awgn ? row.point.ebn0_db : row.point.coded_flip;
            // p = 0 cannot be placed on a logarithmic axis, so it is remembered for a note and
            // kept out of the range.
            if (!awgn && x <= 0) {
                p_zero = true;
                continue;
            }
            low = std::min(low, x);
            high = std::max(high, x);
        }
        if (!present) continue;
        PlotPanel word_panel, bit_panel;
        for (PlotPanel* panel : {&word_panel, &bit_panel}) {
            const bool word = panel == &word_panel;
            panel->x_logarithmic = panel->x_is_probability = !awgn;
            panel->title = std::string("The (16,8,5) code: ") + (word ? "word" : "bit") + " error rate, " +
                           (awgn ? "BPSK over AWGN (R = 1/2)" : "binary symmetric channel");
            panel->x_label = awgn ? "Eb/N0 (dB)" : "flip probability p of each bit sent";
            panel->y_label = word ? "word error rate" : "bit error rate";
            if (p_zero)
                panel->notes.push_back(low <= high ? "p = 0 is left out: no bit is flipped, no error occurs."
                                                   : "p = 0: no bit is flipped, no error occurs; nothing to draw.");
        }
        // The channel has rows, but all of them at p = 0. Both panels are still added, with titles
        // and the note, and the sampling is skipped because it would work on infinite ends.
        if (!(low <= high)) {
            panels.push_back(word_panel);
            panels.push_back(bit_panel);
            continue;
        }
        // A single point is widened so that the curves have a range to cover: 1 dB each way over
        // AWGN, a factor of ten each way over the BSC, with p kept at most 1.
        if (low == high) {
            if (awgn) low -= 1, high += 1;
            else low /= 10, high = std::min(1.0, high * 10);
        }
        // The exact curves, sampled finely across the range; the bounds,
        // dearer to work out, more sparsely.
        const int samples = 240, bound_samples = 80;
        auto sample_x = [&](int k, int of) {
            double t = static_cast<double>(k) / of;
            // Equal ratios on the logarithmic axis, equal steps in dB on the other, so samples are
            // evenly spaced on the page. From 1e-4 to 1, the middle sample is 1e-2.
            return !awgn ? low * pow(high / low, t) : low + (high - low) * t;
        };
        PlotCurve exact_curves[2][DECODER_COUNT];  // [bit, word][decoder]
        for (unsigned d = 0; d < DECODER_COUNT; ++d) {
            if (!has_exact(d)) continue;
            for (int word = 0; word < 2; ++word)
                exact_curves[word][d] = {std::string(DECODERS[d].reader_name) + ": exact", STYLES[d].colour,
                                         STYLES[d].dashes, 1.8, {}, {}};
        }
        for (int k = 0; k <= samples; ++k) {
            const double x = sample_x(k, samples);
            const Point point = awgn ? awgn_point(x) : bsc_point(x);
            for (unsigned d = 0; d < DECODER_COUNT; ++d) {
                if (!has_exact(d)) continue;
                // At the same Eb/N0 a coded bit has half the energy of a bare one at rate 1/2, so
                // the two are flipped with different probabilities and each decoder must get its
                // own.
                ExactRates rates =
                    decoder_rates(exact.by_decoder[d], DECODERS[d].bare ? point.uncoded_flip : point.coded_flip);
                for (int word = 0; word < 2; ++word) {
                    exact_curves[word][d].x.push_back(x);
                    exact_curves[word][d].y.push_back(word ? rates.word : rates.bit);
                }
            }
        }
        for (unsigned d = 0; d < DECODER_COUNT; ++d) {
            if (!has_exact(d)) continue;
            word_panel.curves.push_back(exact_curves[1][d]);
            bit_panel.curves.push_back(exact_curves[0][d]);
        }
        // Coding-gain crossovers: the coded bit error rate meeting the bare one.
        PlotCurve union_bit;
        if (awgn) {
            const char* ml = DECODERS[MAXIMUM_LIKELIHOOD].reader_name;
            PlotCurve union_word{std::string(ml) + ": union bound (above)", STYLES[MAXIMUM_LIKELIHOOD].colour,
                                 UNION_DASHES, 1.6, {}, {}};
            PlotCurve de_caen_word{std::string(ml) + ": de Caen's lower bound", STYLES[MAXIMUM_LIKELIHOOD].colour,
                                   DE_CAEN_DASHES, 1.6, {}, {}};
            PlotCurve de_caen_bit{std::string(ml) + ": de Caen's bound / 8 (below)", STYLES[MAXIMUM_LIKELIHOOD].colour,
                                  DE_CAEN_DASHES, 1.6, {}, {}};
            PlotCurve sphere{"sphere-packing bound (Shannon 1959): any (16,8) code, any decoder", "#000000",
                             SPHERE_PACKING_DASHES, 2.2, {}, {}};
            union_bit = {std::string(ml) + ": union bound (above)", STYLES[MAXIMUM_LIKELIHOOD].colour, UNION_DASHES, 1.6,
                         {}, {}};
            // The union bounds use the same samples as the exact curves because union_bit is later
            // compared with the bare curve index by index. The sparser bounds below could not be
            // paired that way.
            for (int k = 0; k <= samples; ++k) {
                const double x = sample_x(k, samples);
                union_word.x.push_back(x);
                union_word.y.push_back(bounds.union_word(x));
                union_bit.x.push_back(x);
                union_bit.y.push_back(bounds.union_bit(x));
            }
            for (int k = 0; k <= bound_samples; ++k) {
                const double x = sample_x(k, bound_samples), lower = bounds.de_caen_word(x);
                de_caen_word.x.push_back(x);
                de_caen_word.y.push_back(lower);
                de_caen_bit.x.push_back(x);
                // A wrong word has at least one of its 8 data bits wrong, so the bit error rate is
                // at least an eighth of the word error rate, and the lower bound carries over.
                de_caen_bit.y.push_back(lower / DATA_BITS);
                sphere.x.push_back(x);
                // 256 is the number of codewords, 2^8.
                sphere.y.push_back(sphere_packing_bound(WORD_BITS, 256, CODE_RATE, x));
            }
            word_panel.curves.push_back(union_word);
            word_panel.curves.push_back(de_caen_word);
            word_panel.curves.push_back(sphere);
            bit_panel.curves.push_back(union_bit);
            bit_panel.curves.push_back(de_caen_bit);
            const VerticalLine limit{shannon_limit_db, format_limit(shannon_limit_db), "#555555", LIMIT_DASHES};
            word_panel.verticals.push_back(limit);
            bit_panel.verticals.push_back(limit);
        }
        // The reference for every crossover. If it had no exact rates it would be empty, and
        // crossover would return NAN.
        const PlotCurve& bare_bits = exact_curves[0][UNCODED];
        for (unsigned d = 0; d < DECODER_COUNT; ++d) {
            if (d == UNCODED || !has_exact(d)) continue;
            const double x = crossover(exact_curves[0][d], bare_bits);
            if (isnan(x)) continue;
            // The bare bit error rate at x is where the two curves meet, so it serves as the
            // mark's height without interpolating a rate. In dB the label is rounded to one
            // decimal: 4.26 reads 4.3 dB.
            const Point point = awgn ? awgn_point(x) : bsc_point(x);
            bit_panel.crossovers.push_back(
                {x, point.uncoded_flip, awgn ? shortest_decimal(round(x * 10) / 10) + " dB" : format_p(x)});
        }
        if (awgn) {
            // The union bound lies above the decoder's true rate, so where the bound meets the
            // bare curve the decoder is already no worse. Hence "at most" in the label.
            const double x = crossover(union_bit, bare_bits);
            if (!isnan(x))
                bit_panel.crossovers.push_back({x, awgn_point(x).uncoded_flip,
                                                "ML at most " + shortest_decimal(round(x * 10) / 10) + " dB"});
        }

        // The measured rows, and a legend entry for each decoder measured.
        const std::string heading = "Measured" + std::string(importance ? " (importance sampling)" : "") +
                                    ", the intervals holding together with " +
                                    shortest_decimal(100 * family_confidence) + " % confidence:";
        bool listed[DECODER_COUNT] = {};
        for (const Row& row : rows) {
            // Rows without frames have no rate to show, and rows of another kind are not
            // measurements.
            if (row.kind != RowKind::MEASURED || row.point.kind != kind || row.frames == 0) continue;
            const unsigned d = static_cast<unsigned>(row.decoder);
            const double x = awgn ? row.point.ebn0_db : row.point.coded_flip;
            // Four pixels between neighbours, centred on decoder 2: decoder 0 moves 8 pixels left
            // and decoder 4 moves 8 right.
            const double offset = (static_cast<double>(d) - 2.0) * 4.0;
            // The flag for an upper limit is set from each rate separately.
            word_panel.markers.push_back({x, row.word_rate, row.word.low, row.word.high, row.word_rate == 0,
                                          STYLES[d].shape, STYLES[d].colour, offset});
            bit_panel.markers.push_back({x, row.bit_rate, row.bit.low, row.bit.high, row.bit_rate == 0, STYLES[d].shape,
                                         STYLES[d].colour, offset});
            listed[d] = true;
        }
        // A decoder measured at many points gets one entry, in decoder order whatever the order of
        // the rows.
        for (PlotPanel* panel : {&word_panel, &bit_panel}) {
            panel->markers_heading = heading;
            for (unsigned d = 0; d < DECODER_COUNT; ++d)
                if (listed[d]) panel->legend_markers.push_back({STYLES[d].shape, STYLES[d].colour, DECODERS[d].reader_name});
        }
        panels.push_back(word_panel);
        panels.push_back(bit_panel);
    }
    return panels;
}

}  // namespace lab
