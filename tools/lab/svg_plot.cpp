// The SVG writer and the lab's panels; see svg_plot.h.
#include "svg_plot.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "number_text.h"

namespace lab {

namespace {

// Turns measured rows, exact tables and bounds into an SVG page in two stages. error_rate_panels
// describes a word and a bit panel for a channel that has rows; svg_document stacks such panels
// down the page and draws them. Drawing one fixes its frame from the axis ranges, then adds grid,
// curves, markers, crossovers, notes and legend. That order matters twice: SVG paints later
// elements over earlier ones, and the markers leave behind the boxes that crossover labels avoid
// and the list the legend is built from. Panels carry plain values, and pixels appear only while
// drawing.
constexpr double PANEL_WIDTH = 1000, PANEL_HEIGHT = 540;
// These leave a plot area of 1000 - 84 - 400 = 516 by 540 - 44 - 64 = 432 pixels in a panel.
constexpr double LEFT = 84, RIGHT = 400, TOP = 44, BOTTOM = 64;  // margins; the legend sits at the right
// The floor of the rate axis: smaller rates do not stretch it, and a curve is cut where it falls
// below.
constexpr int LOWEST_DECADE = -20;
constexpr unsigned LEGEND_COLUMNS = 50;  // characters of a legend line

// One style per decoder: colour (Okabe and Ito's, told apart by most
// readers), the dashes of its exact curve and its markers' shape.
struct DecoderStyle {
    const char* colour;
    const char* dashes;
    MarkerShape shape;
};
// Indexed by the decoder's number, so the rows must stay in that order. A decoder added without a
// row here would get null strings for its colour and dashes, which must not reach a std::string.
const DecoderStyle STYLES[DECODER_COUNT] = {
    {"#0072b2", "", MarkerShape::SQUARE},      {"#009e73", "9,4", MarkerShape::CIRCLE},
    {"#cc79a7", "", MarkerShape::TRIANGLE},    {"#e69f00", "", MarkerShape::DIAMOND},
    {"#d55e00", "2,3", MarkerShape::CROSS},
};
// SVG dash lists alternate drawn and blank lengths: here 12 drawn, 3 blank, 2 drawn, 3 blank.
const char* const UNION_DASHES = "12,3,2,3";
const char* const DE_CAEN_DASHES = "5,2";
const char* const SPHERE_PACKING_DASHES = "1,2,1,6";
const char* const LIMIT_DASHES = "8,3,2,3";
const char* const HARD_LIMIT_DASHES = "4,3";
const char* const LIMIT_COLOUR = "#555555";
// Crossover labels: their font size and the width taken for one character
// (DejaVu Sans averages about 0.6 em), to keep them off the markers.
constexpr int LABEL_SIZE = 11;
// 0.62 * 11 = 6.82 pixels, so a label of 17 characters is taken to be about 116 wide.
constexpr double LABEL_CHARACTER_WIDTH = 0.62 * LABEL_SIZE;
constexpr double MARKER_HALF_SIZE = 6;  // the box a marker covers, each way

std::string number(double value) {
    // Room for 28 digits before the point, far beyond any coordinate on these pages; a longer
    // number would be cut, not overrun the buffer.
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string escaped(const std::string& text) {
    // One pass over the input, so the & that an escape brings in is not escaped again. Quotes are
    // covered too, which lets the result stand inside an attribute as well as between tags.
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
    // A table, because Unicode keeps the superscripts 1, 2 and 3 apart from the other digits, and
    // no arithmetic on one base character reaches them all.
    static const char* const digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                         "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string text = "10";
    if (exponent < 0) text += "\u207b";
    // The sign is written beforehand and the magnitude converted alone, since the table can be
    // indexed by digits and nothing else.
    for (char c : std::to_string(exponent < 0 ? -exponent : exponent)) text += digits[c - '0'];
    return text;
}

// A label with one number in it, as printf writes it.
std::string labelled(const char* pattern, double value) {
    // The pattern must hold exactly one floating-point conversion. Callers build it by joining
    // strings, so the joined parts must not contain a percent sign of their own. The result is cut
    // at 159 bytes.
    char text[160];
    snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string format_p(double p) {
    char text[32];
    // Two significant digits: 0.0512 gives "p = 0.051", while values below 1e-4 come out in
    // exponent form, such as "p = 1.2e-05".
    snprintf(text, sizeof text, "p = %.2g", p);
    return text;
}

// A tick label 10^exponent, the exponent raised and smaller, as two texts
// (renderers differ in how they shift a span). `right` is where it ends.
std::string power_of_ten_label(double right, double y, int exponent) {
    char base[160], power[160];
    // 10^0 is written as a plain 1, with no exponent to place.
    if (exponent == 0) {
        snprintf(base, sizeof base, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"13\" text-anchor=\"end\">1</text>\n",
                 right, y);
        return base;
    }
    std::string digits = std::to_string(exponent);
    // About 6 pixels a character at size 10. For exponent -12 that is 18, so the "10" ends at
    // right - 18 and the exponent starts half a pixel after it, ending near `right`.
    double power_width = 6.0 * static_cast<double>(digits.size());
    snprintf(base, sizeof base, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"13\" text-anchor=\"end\">10</text>\n",
             right - power_width, y);
    snprintf(power, sizeof power, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"10\" text-anchor=\"start\">%s</text>\n",
             right - power_width + 0.5, y - 7, digits.c_str());
    return std::string(base) + power;
}

// A text's content, each "_x" as x lowered and smaller (a tspan moved by
// dy, which every renderer follows), the rest back on the baseline.
std::string with_subscripts(const std::string& text, int size) {
    // Whole pixels by integer division: size 14 gives a drop of 4 and a subscript of size 10.
    const int lowered = size * 3 / 10, subscript_size = size * 3 / 4;
    std::string out;
    // Whether the pen is lowered at the moment. A tspan's dy moves the text after it as well, so
    // the next piece on the baseline has to undo the drop. "E_b/N_0" becomes E, b moved down, "/N"
    // moved back up, 0 moved down.
    bool below = false;
    for (size_t k = 0; k < text.size();) {
        // An underscore that ends the text has nothing to lower and falls through to be drawn as
        // itself. The subscript is a single byte, so it has to be an ASCII character.
        if (text[k] == '_' && k + 1 < text.size()) {
            // A subscript right after another is already lowered and moves by 0; a second drop
            // would make a staircase.
            out += "<tspan dy=\"" + std::to_string(below ? 0 : lowered) + "\" font-size=\"" +
                   std::to_string(subscript_size) + "\">" + escaped(text.substr(k + 1, 1)) + "</tspan>";
            below = true;
            k += 2;
            continue;
        }
        // Searching from k + 1 makes each round advance by at least one character, even when
        // text[k] is itself a final underscore.
        const size_t end = std::min(text.find('_', k + 1), text.size());
        out += below ? "<tspan dy=\"-" + std::to_string(lowered) + "\">" + escaped(text.substr(k, end - k)) + "</tspan>"
                     : escaped(text.substr(k, end - k));
        below = false;
        k = end;
    }
    return out;
}

std::string text_element(double x, double y, const std::string& text, const char* anchor, int size = 13,
                         const char* extra = "") {
    // The text is escaped on its way through with_subscripts, but `extra` and `anchor` go into the
    // tag as they are; `extra` needs its own leading space. An underscore in any text passed here
    // is taken as a subscript mark.
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"" + extra + ">" + with_subscripts(text, size) + "</text>\n";
}

std::string line_element(double x1, double y1, double x2, double y2, const std::string& colour, double width,
                         const std::string& dashes = "") {
    // An empty `dashes` leaves the attribute out, which draws a solid line. Colour and dashes are
    // inserted unescaped.
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"" +
           (dashes.empty() ? "" : " stroke-dasharray=\"" + dashes + "\"") + "/>\n";
}

const char* shape_name(MarkerShape shape) {
    // No default label, so a compiler that checks switches over enums can point out a shape that
    // was added but not handled. CROSS leaves the switch and takes the return below it.
    switch (shape) {
        case MarkerShape::SQUARE: return "square";
        case MarkerShape::CIRCLE: return "circle";
        case MarkerShape::TRIANGLE: return "triangle";
        case MarkerShape::DIAMOND: return "diamond";
        case MarkerShape::CROSS: break;
    }
    return "cross";
}

// A marker's shape around (0, 0). The outlined ones are not filled, so
// that markers of one point, drawn at one abscissa, show through each
// other: a dot inside a square, a triangle around a diamond.
std::string shape_at_origin(MarkerShape shape, const std::string& colour) {
    // Starts with a closing quote: the shapes using it leave their last attribute open, as in
    // height="10, and this both ends that attribute and closes the element. The filled shapes
    // write their own ending.
    const std::string outline = "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.6\"/>";
    switch (shape) {
        case MarkerShape::SQUARE: return "<rect x=\"-5\" y=\"-5\" width=\"10\" height=\"10" + outline;
        case MarkerShape::CIRCLE: return "<circle r=\"3.5\" fill=\"" + colour + "\"/>";
        case MarkerShape::TRIANGLE: return "<path d=\"M0,-6.5 L6,4.5 L-6,4.5 Z" + outline;
        case MarkerShape::DIAMOND: return "<path d=\"M0,-4.5 L4.5,0 L0,4.5 L-4.5,0 Z\" fill=\"" + colour + "\"/>";
        case MarkerShape::CROSS: break;
    }
    return "<path d=\"M-4,-4 L4,4 M-4,4 L4,-4\" stroke=\"" + colour + "\" stroke-width=\"1.8\"/>";
}

// An arrow pointing down from (0, 0): an upper limit.
std::string upper_limit_at_origin(const std::string& colour) {
    // The bar lies on the limit itself, 10 pixels wide, and the arrow's tip reaches 17 pixels
    // below it. The box that markers_svg reserves for an upper limit depends on that depth.
    return "<path d=\"M-5,0 L5,0 M0,0 L0,12\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/><path d=\"M-4,10 L0,17 "
           "L4,10 Z\" fill=\"" + colour + "\"/>";
}

// A group of class `kind` ("mark", "legend-mark") and the shape's name at (x, y).
std::string placed(const char* kind, const char* name, double x, double y, const std::string& content) {
    // `name` may hold several class names separated by spaces, as an upper limit's does. The
    // content is drawn around (0, 0) and moved here as a whole.
    return std::string("<g class=\"") + kind + " " + name + "\" transform=\"translate(" + number(x) + "," + number(y) +
           ")\">" + content + "</g>\n";
}

PlotCurve reversed(PlotCurve curve) {
    // The curve was taken by value, so the caller's copy keeps its order. Both lists are turned,
    // which keeps each y with its x.
    std::reverse(curve.x.begin(), curve.x.end());
    std::reverse(curve.y.begin(), curve.y.end());
    return curve;
}

struct Box {
    // In page pixels, where y grows downwards, so top is the smaller number.
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
        // Strict comparisons: boxes that merely touch do not overlap, and so cover an area of 0.
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool within(const Box& other) const {
        return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
    }
};

// The box a text of LABEL_SIZE takes, its baseline at y.
Box label_box(double x, double y, const std::string& text, bool anchored_at_end) {
    // The size is in bytes, which equals the number of characters only for ASCII text; anything
    // else would be taken as wider than it is.
    const double width = LABEL_CHARACTER_WIDTH * static_cast<double>(text.size());
    const double left = anchored_at_end ? x - width : x;
    // The estimated reach of the letters: 8.8 pixels above the baseline and 2.75 below it.
    return {left, y - 0.8 * LABEL_SIZE, left + width, y + 0.25 * LABEL_SIZE};
}

// A legend text, wrapped; returns the height it took.
double legend_text(std::string& svg, double x, double y, const std::string& text) {
    // The line breaks that wrapped() puts in become separate text elements 15 pixels apart, since
    // SVG text does not break lines by itself. The loop runs at least once, so even an empty text
    // takes one line's height.
    std::string lines = wrapped(text, LEGEND_COLUMNS);
    double height = 0;
    for (size_t start = 0;;) {
        size_t end = lines.find('\n', start);
        // On the last line `end` is npos, and the huge count that results makes substr take
        // everything that remains.
        svg += text_element(x, y + height, lines.substr(start, end - start), "start", 12);
        height += 15;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return height;
}

}  // namespace

AxisRange x_axis_range(const PlotPanel& panel) {
    // Starts inside out, so the first value included sets both ends, and a range that met no value
    // can still be told by low > high.
    AxisRange range{INFINITY, -INFINITY};
    auto include = [&](double x) {
        // Zero and negative values have no logarithm; such a point does not affect the axis and is
        // later left undrawn by inside_x.
        if (panel.x_logarithmic && x <= 0) return;
        range.low = std::min(range.low, x);
        range.high = std::max(range.high, x);
    };
    for (const PlotMarker& marker : panel.markers) include(marker.x);
    for (const PlotCurve& curve : panel.curves)
        for (double x : curve.x) include(x);
    // Catches both a single abscissa and none at all, where low is still infinite. A lone p = 0.01
    // gives 0.001 to 0.1, a lone 5 dB gives 4 to 6; without this the axis would have no width and
    // axis_position would divide by zero.
    if (!(range.low < range.high)) {
        double middle = isfinite(range.low) ? range.low : (panel.x_logarithmic ? 1e-2 : 0);
        range = panel.x_logarithmic ? AxisRange{middle / 10, middle * 10} : AxisRange{middle - 1, middle + 1};
    }
    if (panel.x_logarithmic) {
        // Before the rounding to decades: a lone p = 0.5 was widened to 5, which would otherwise
        // become an axis up to 10.
        if (panel.x_is_probability) range.high = std::min(range.high, 1.0);
        // log10 may miss a whole number by a rounding error. Without the 1e-9, a 0.01 whose
        // logarithm came out just under -2 would open a needless decade below it; the line for the
        // high end guards the other side.
        range.low = pow(10, floor(log10(range.low) + 1e-9));
        range.high = pow(10, ceil(log10(range.high) - 1e-9));
        // Two values nearly equal to the same power of ten round to one decade at both ends; one
        // more below keeps the width above zero.
        if (!(range.low < range.high)) range.low = range.high / 10;
    } else {  // room for the markers at the ends
        // For points from 0 to 10 dB the axis runs from -0.3 to 10.3.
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
        // Written as a negation so that NaN is dropped along with zeros and rates under the floor.
        if (!(y >= lowest)) return;
        // The first accepted value replaces the starting one, which is the floor itself and would
        // otherwise win each comparison.
        smallest = any ? std::min(smallest, y) : y;
        any = true;
    };
    for (const PlotMarker& marker : panel.markers) {
        include(marker.y);
        include(marker.low);
        // A tenth of the limit, so that a decade stays free under the bar for the arrow that hangs
        // from it.
        if (marker.upper_limit) include(marker.high / 10);
    }
    // A union bound can exceed 1 and is capped at the axis's top, so it does not affect where the
    // bottom goes.
    for (const PlotCurve& curve : panel.curves)
        for (double y : curve.y) include(std::min(y, 1.0));
    // A smallest rate of 3e-7 has logarithm -6.5 and gives the decade -7. The maximum keeps
    // rounding in log10 from slipping below the floor.
    double decade = std::max<double>(LOWEST_DECADE, floor(log10(smallest)));
    // At least one decade is shown: rates that are all 1 would give decade 0 and an axis without
    // height.
    return {pow(10, std::min(decade, -1.0)), 1.0};
}

// Where a panel's axes sit on the page, and its values' places there.
struct PanelFrame {
    AxisRange xs, ys;
    bool x_logarithmic;
    double left_px, right_px, top_px, bottom_px;

    double px(double x) const { return axis_position(x, xs.low, xs.high, x_logarithmic, left_px, right_px); }
    // A rate below the axis, such as an interval's low end of 0, is held at the bottom, as its
    // logarithm would be minus infinity or off the plot. The pixel ends are passed bottom first,
    // so greater rates sit higher.
    double py(double y) const { return axis_position(std::max(y, ys.low), ys.low, ys.high, true, bottom_px, top_px); }
    bool inside_x(double x) const { return x >= xs.low && x <= xs.high && (!x_logarithmic || x > 0); }
};

// The values are listed in the order of PanelFrame's members, and a reordering there has to be
// followed here.
PanelFrame panel_frame(const PlotPanel& panel, double top) {
    // as plot_area() says
    return {x_axis_range(panel), y_range(panel), panel.x_logarithmic, LEFT, PANEL_WIDTH - RIGHT, top + TOP,
            top + PANEL_HEIGHT - BOTTOM};
}

// Grid and ticks: every decade of the rate, and of p or whole dB along x;
// the frame and the axes' names.
std::string axes_svg(const PlotPanel& panel, const PanelFrame& f) {
    std::string svg;
    // The axis ends were made as powers of ten, so the logarithm is whole but for rounding, which
    // lround removes.
    const int lowest = static_cast<int>(lround(log10(f.ys.low)));
    // With the lowest decade at -20 this is 29 / 10 = 2 and labels stand at 0, -2 and so on to
    // -20. y_range keeps `lowest` at -1 or below, so this is at least 1 and can serve as a
    // divisor.
    const int label_every = (-lowest + 9) / 10;  // at most about ten labels
    for (int decade = lowest; decade <= 0; ++decade) {
        double y = f.py(pow(10, decade));
        svg += line_element(f.left_px, y, f.right_px, y, "#dddddd", 1);
        if (decade % label_every == 0) svg += power_of_ten_label(f.left_px - 8, y + 4, decade);
    }
    if (panel.x_logarithmic) {
        const int first = static_cast<int>(lround(log10(f.xs.low))), last = static_cast<int>(lround(log10(f.xs.high)));
        const int every = (last - first + 9) / 10;
        for (int decade = first; decade <= last; ++decade) {
            double x = f.px(pow(10, decade));
            svg += line_element(x, f.top_px, x, f.bottom_px, "#dddddd", 1);
            // Counted from the first decade, so the left end is labelled. The label's right end is
            // put 10 pixels past the grid line, which roughly centres it.
            if ((decade - first) % std::max(every, 1) == 0) svg += power_of_ten_label(x + 10, f.bottom_px + 22, decade);
        }
    } else {
        // Wider spans get coarser ticks: 10.6 dB takes steps of 1, 20.6 dB steps of 2.
        double span = f.xs.high - f.xs.low, step = span <= 12 ? 1 : span <= 24 ? 2 : span <= 60 ? 5 : 10;
        // Starts at the first multiple of the step not below the axis's low end: from 1.7 with
        // step 1 that is 2. The small allowance keeps a last tick that rounding would place just
        // past the end.
        for (double x = ceil(f.xs.low / step) * step; x <= f.xs.high + 1e-9; x += step) {
            svg += line_element(f.px(x), f.top_px, f.px(x), f.bottom_px, "#dddddd", 1);
            svg += text_element(f.px(x), f.bottom_px + 20, shortest_decimal(x), "middle");
        }
    }
    svg += "<rect x=\"" + number(f.left_px) + "\" y=\"" + number(f.top_px) + "\" width=\"" +
           number(f.right_px - f.left_px) + "\" height=\"" + number(f.bottom_px - f.top_px) +
           "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\"/>\n";
    svg += text_element((f.left_px + f.right_px) / 2, f.bottom_px + 46, panel.x_label, "middle", 14);
    // Written at (0, 0) and placed by the transform, which turns the text about its own origin
    // first and then moves it; with real coordinates the rotation would swing it away.
    svg += text_element(0, 0, panel.y_label, "middle", 14,
                        (" transform=\"translate(" + number(f.left_px - 58) + "," +
                         number((f.top_px + f.bottom_px) / 2) + ") rotate(-90)\"")
                            .c_str());
    return svg;
}

// The limits, behind the curves; the curves, cut where they leave the
// plot. drawn: whether any curve showed.
std::string curves_svg(const PlotPanel& panel, const PanelFrame& f, bool& drawn) {
    std::string svg;
    for (const VerticalLine& line : panel.verticals)
        if (f.inside_x(line.x))
            svg += line_element(f.px(line.x), f.top_px, f.px(line.x), f.bottom_px, line.colour, 1.6, line.dashes);
    for (const PlotCurve& curve : panel.curves) {
        std::string path;
        // Tells whether the previous sample was inside. After a gap the path restarts with a move,
        // so no line bridges the stretch that was cut.
        bool pen_down = false;
        for (size_t k = 0; k < curve.x.size(); ++k) {
            // Tested on the values before py() is called, because py() would pin a low rate to the
            // bottom edge and draw a false floor there. The curve ends at its last sample inside,
            // not on the edge.
            bool inside = curve.y[k] >= f.ys.low && curve.y[k] <= f.ys.high && f.inside_x(curve.x[k]);
            if (!inside) {
                pen_down = false;
                continue;
            }
            path += (pen_down ? " L" : " M") + number(f.px(curve.x[k])) + "," + number(f.py(curve.y[k]));
            pen_down = true;
        }
        // A curve with nothing inside the axes draws nothing and leaves `drawn` as it was, which
        // later decides whether a note explains the empty plot.
        if (path.empty()) continue;
        drawn = true;
        // substr drops the space in front of the first move.
        svg += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + curve.colour + "\" stroke-width=\"" +
               number(curve.width) + "\"" +
               (curve.dashes.empty() ? "" : " stroke-dasharray=\"" + curve.dashes + "\"") + "/>\n";
    }
    return svg;
}

// What the markers drawn leave for the labels and the legend.
struct MarkersDrawn {
    std::vector<Box> taken;  // what a crossover's label must not cover
    // May hold a decoder many times over; the legend searches it for a shape and colour and does
    // not count.
    std::vector<std::pair<MarkerShape, std::string>> marked;
    bool upper_limits = false;
};

// Measured points and their intervals, each at its own abscissa.
std::string markers_svg(const PlotPanel& panel, const PanelFrame& f, MarkersDrawn& markers, bool& drawn) {
    std::string svg;
    for (const PlotMarker& marker : panel.markers) {
        if (!f.inside_x(marker.x)) continue;
        drawn = true;
        const double x = f.px(marker.x);
        if (marker.upper_limit) {
            // The rate itself is 0 and has no place on the axis, so the mark goes at the
            // interval's high end.
            const double y = f.py(marker.high);
            // The decoder's shape on the arrow's bar tells it apart.
            svg += placed("mark", (std::string("upper-limit ") + shape_name(marker.shape)).c_str(), x, y,
                          upper_limit_at_origin(marker.colour) + shape_at_origin(marker.shape, marker.colour));
            // 18 pixels below the bar takes in the arrow's tip at 17.
            markers.taken.push_back({x - MARKER_HALF_SIZE, y - MARKER_HALF_SIZE, x + MARKER_HALF_SIZE, y + 18});
            markers.marked.push_back({marker.shape, marker.colour});
            markers.upper_limits = true;
            continue;
        }
        const double y = f.py(marker.y), low = f.py(marker.low), high = f.py(marker.high);
        // The interval goes in before the marker, so the shape lies on top of its line. A low end
        // of 0 reaches the bottom of the axes.
        svg += line_element(x, low, x, high, marker.colour, 1.3);
        svg += line_element(x - 3, low, x + 3, low, marker.colour, 1.3);
        svg += line_element(x - 3, high, x + 3, high, marker.colour, 1.3);
        svg += placed("mark", shape_name(marker.shape), x, y, shape_at_origin(marker.shape, marker.colour));
        // The box covers the marker and its interval together. In pixels `high` is the smaller
        // number, hence the minimum for the top and the maximum for the bottom.
        markers.taken.push_back({x - MARKER_HALF_SIZE, std::min(y - MARKER_HALF_SIZE, high), x + MARKER_HALF_SIZE,
                                 std::max(y + MARKER_HALF_SIZE, low)});
        markers.marked.push_back({marker.shape, marker.colour});
    }
    return svg;
}

// A crossover label's place about its crossover.
struct LabelPlace {
    // The offset from the crossover to the text's baseline, at its start, or at its end where
    // at_end is set.
    double dx, dy;
    bool at_end;
};

// The first place of those around (x, y), nearest first, where the label
// covers nothing avoided and stays inside the axes, else the one that
// covers least; nullptr when none is inside.
const LabelPlace* label_place(double x, double y, const std::string& label, const Box& axes,
                              const std::vector<Box>& avoided) {
    // The order is the preference. An offset of 9 to the side clears the 7 pixels kept round the
    // label's own crossover; the rows further down step away vertically to get past neighbours.
    static const LabelPlace places[] = {{9, -9, false},  {9, 17, false}, {-9, -9, true},  {-9, 17, true},
                                        {0, -14, false}, {0, 24, false}, {-4, -14, true}, {-4, 24, true},
                                        {9, -24, false}, {9, 32, false}, {-9, -24, true}, {-9, 32, true},
                                        {9, -40, false}, {9, 48, false}, {-9, -40, true}, {-9, 48, true}};
    const LabelPlace* chosen = nullptr;
    double least_covered = INFINITY;
    for (const LabelPlace& place : places) {
        const Box box = label_box(x + place.dx, y + place.dy, label, place.at_end);
        if (!box.within(axes)) continue;
        // Sums the overlapping areas in square pixels. Where avoided boxes overlap each other, the
        // shared part counts more than once, which weighs crowded spots more heavily.
        double covered = 0;
        for (const Box& other : avoided)
            if (box.overlaps(other))
                covered += (std::min(box.right, other.right) - std::max(box.left, other.left)) *
                           (std::min(box.bottom, other.bottom) - std::max(box.top, other.top));
        // Strictly less, so of two places that cover equally much the earlier and nearer one stays
        // chosen.
        if (covered < least_covered) least_covered = covered, chosen = &place;
        if (covered == 0) break;
    }
    return chosen;
}

// The crossovers, over the markers; each label where it covers no marker,
// no other label and nothing outside the axes, and keeps off the other
// crossovers so that it reads as its own one's. drawn: whether any is.
std::string crossovers_svg(const PlotPanel& panel, const PanelFrame& f, std::vector<Box>& taken, bool& drawn) {
    std::string svg;
    const Box axes{f.left_px, f.top_px, f.right_px, f.bottom_px};
    // Gathered before any label is placed, so that the first label can also keep off crossovers
    // drawn after it.
    std::vector<std::pair<double, double>> crossings;
    for (const Crossover& crossing : panel.crossovers)
        if (f.inside_x(crossing.x) && crossing.y >= f.ys.low) crossings.push_back({f.px(crossing.x), f.py(crossing.y)});
    // Assigned outright, unlike the flag shared by curves and markers: it tells the legend whether
    // to explain the diamond.
    drawn = !crossings.empty();
    size_t next_crossing = 0;
    for (const Crossover& crossing : panel.crossovers) {
        // Has to be the same test as the one that filled `crossings`; otherwise next_crossing
        // would pair a label with another crossover's position.
        if (!f.inside_x(crossing.x) || !(crossing.y >= f.ys.low)) continue;
        const double x = crossings[next_crossing].first, y = crossings[next_crossing].second;
        // A copy for this label alone, since the margins added below depend on which crossover is
        // its own. `taken` itself gains the labels, not the crossovers.
        std::vector<Box> avoided = taken;
        for (size_t other = 0; other < crossings.size(); ++other) {
            // Its own crossover needs room for the diamond's 6 pixels and one more; the others get
            // 16, so that the label does not seem to belong to them.
            const double margin = other == next_crossing ? 7 : 16, cx = crossings[other].first, cy = crossings[other].second;
            avoided.push_back({cx - margin, cy - margin, cx + margin, cy + margin});
        }
        ++next_crossing;
        svg += "<path d=\"M" + number(x) + "," + number(y - 6) + " L" + number(x + 6) + "," + number(y) + " L" +
               number(x) + "," + number(y + 6) + " L" + number(x - 6) + "," + number(y) +
               " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
        const LabelPlace* chosen = label_place(x, y, crossing.label, axes, avoided);
        if (chosen == nullptr) continue;  // no room inside the axes: the legend still says what it is
        const Box box = label_box(x + chosen->dx, y + chosen->dy, crossing.label, chosen->at_end);
        // Recorded so that later labels avoid this one; earlier crossovers therefore get the
        // better places.
        taken.push_back(box);
        // From the diamond's near tip, 6 pixels off its centre, to the near edge of the label's
        // box.
        if (fabs(chosen->dy) > 20)  // far from its crossover: a thin line to it
            svg += line_element(x, y + (chosen->dy < 0 ? -6 : 6), x + chosen->dx, chosen->dy < 0 ? box.bottom : box.top,
                                "#777777", 0.8);
        // On a pale ground, so that a curve passing under it leaves it legible.
        svg += "<rect x=\"" + number(box.left - 1) + "\" y=\"" + number(box.top) + "\" width=\"" +
               number(box.right - box.left + 2) + "\" height=\"" + number(box.bottom - box.top) +
               "\" fill=\"white\" fill-opacity=\"0.8\"/>\n";
        svg += text_element(x + chosen->dx, y + chosen->dy, crossing.label, chosen->at_end ? "end" : "start", LABEL_SIZE,
                            " class=\"crossover-label\"");
    }
    return svg;
}

// Why the axes are empty, or what they leave out.
std::string notes_svg(const PlotPanel& panel, const PanelFrame& f, bool drawn) {
    std::string svg;
    std::vector<std::string> notes = panel.notes;
    // Applies when there was something to draw and none of it reached the axes. A panel with no
    // curves and no markers, as for p = 0 alone, has its reason in its own notes already.
    if (!drawn && !(panel.curves.empty() && panel.markers.empty()))
        notes.push_back("Every error rate here is below " + power_of_ten(LOWEST_DECADE) + ", the lowest decade drawn.");
    // Centres the block of notes at 20 pixels a line: three start 20 above the middle. The size is
    // made a double before 1 is subtracted, because an unsigned 0 - 1 would wrap round.
    double note_y = (f.top_px + f.bottom_px) / 2 - 10 * (static_cast<double>(notes.size()) - 1);
    for (const std::string& note : notes) {
        svg += text_element((f.left_px + f.right_px) / 2, note_y, note, "middle", 13, " fill=\"#333333\"");
        note_y += 20;
    }
    return svg;
}

// The measured decoders whose markers are drawn here, and the upper limit
// if one is, below the legend's lines from legend_y.
std::string marker_legend_svg(const PlotPanel& panel, const MarkersDrawn& markers, double legend_x, double legend_y) {
    std::string svg;
    std::vector<PlotLegendMarker> entries;
    // Goes through the panel's own list, which keeps its order and names a decoder once however
    // many markers it has. Shape and colour together identify the decoder, so the two must match
    // STYLES in both lists.
    for (const PlotLegendMarker& entry : panel.legend_markers)
        if (std::find(markers.marked.begin(), markers.marked.end(), std::make_pair(entry.shape, entry.colour)) !=
            markers.marked.end())
            entries.push_back(entry);
    // With no marker inside the axes the heading is dropped too, as it would introduce an empty
    // list.
    if (entries.empty() && !markers.upper_limits) return svg;
    legend_y += 6;
    legend_y += legend_text(svg, legend_x, legend_y, panel.markers_heading) + 4;
    for (const PlotLegendMarker& entry : entries) {
        svg += placed("legend-mark", shape_name(entry.shape), legend_x + 15, legend_y - 4,
                      shape_at_origin(entry.shape, entry.colour));
        legend_y += legend_text(svg, legend_x + 38, legend_y, entry.label) + 4;
    }
    if (markers.upper_limits) {
        // Raised by 12 where the other shapes take 4, because the arrow hangs from its origin and
        // is not centred on it.
        svg += placed("legend-mark", "upper-limit", legend_x + 15, legend_y - 12, upper_limit_at_origin("#444444"));
        legend_y += legend_text(svg, legend_x + 38, legend_y, "no error seen: upper limit");
    }
    return svg;
}

// The legend, right of the axes: curves, limits, crossovers, markers.
std::string legend_svg(const PlotPanel& panel, const PanelFrame& f, const MarkersDrawn& markers, bool crossovers) {
    std::string svg;
    const double legend_x = f.right_px + 18;
    double legend_y = f.top_px + 6;
    for (const PlotCurve& curve : panel.curves) {
        // Raised 4 pixels from the baseline, to about the middle of the letters. The text may
        // wrap, so the next entry starts from the height legend_text reports.
        svg += line_element(legend_x, legend_y - 4, legend_x + 30, legend_y - 4, curve.colour, curve.width, curve.dashes);
        legend_y += legend_text(svg, legend_x + 38, legend_y, curve.label) + 4;
    }
    // A limit outside the axis is not drawn in the plot, but its value stays here with a remark
    // that it is off the axis.
    for (const VerticalLine& line : panel.verticals) {
        svg += line_element(legend_x, legend_y - 4, legend_x + 30, legend_y - 4, line.colour, 1.6, line.dashes);
        legend_y +=
            legend_text(svg, legend_x + 38, legend_y, line.label + (f.inside_x(line.x) ? "" : " (off the axis)")) + 4;
    }
    if (crossovers) {
        svg += "<path d=\"M" + number(legend_x + 15) + "," + number(legend_y - 10) + " L" + number(legend_x + 21) + "," +
               number(legend_y - 4) + " L" + number(legend_x + 15) + "," + number(legend_y + 2) + " L" +
               number(legend_x + 9) + "," + number(legend_y - 4) + " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
        legend_y += legend_text(svg, legend_x + 38, legend_y,
                                "coding-gain crossover: the coded bit error rate falls below the bare one") + 4;
    }
    return svg + marker_legend_svg(panel, markers, legend_x, legend_y);
}

std::string panel_svg(const PlotPanel& panel, double top) {
    const PanelFrame f = panel_frame(panel, top);
    std::string svg =
        text_element((f.left_px + f.right_px) / 2, top + 26, panel.title, "middle", 15, " font-weight=\"bold\"");
    svg += axes_svg(panel, f);
    // curves_svg and markers_svg can set `drawn` but do not clear it, so it has to start false and
    // be read by notes_svg after both have run.
    bool drawn = false, crossovers = false;
    svg += curves_svg(panel, f, drawn);
    MarkersDrawn markers;
    svg += markers_svg(panel, f, markers, drawn);
    // After markers_svg, which fills the boxes the labels must avoid; crossovers_svg adds the
    // labels' own boxes to the same list.
    svg += crossovers_svg(panel, f, markers.taken, crossovers);
    svg += notes_svg(panel, f, drawn);
    return svg + legend_svg(panel, f, markers, crossovers);
}

}  // namespace

double axis_position(double value, double low, double high, bool logarithmic, double from_px, double to_px) {
    // The value's share of the way along the axis, not clamped. On a logarithmic axis from 1e-4 to
    // 1, 0.01 gives (-2 + 4) / 4 = 0.5, which lies at pixel 260 between 476 and 44. low and high
    // must differ, and a logarithmic axis needs positive values.
    double t = logarithmic ? (log10(value) - log10(low)) / (log10(high) - log10(low)) : (value - low) / (high - low);
    return from_px + t * (to_px - from_px);
}

std::string svg_document(const std::vector<PlotPanel>& panels) {
    // No panels still gives a page one panel high, so the document keeps a usable size.
    const double height = PANEL_HEIGHT * static_cast<double>(std::max<size_t>(panels.size(), 1));
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(PANEL_WIDTH) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(PANEL_WIDTH) + " " + number(height) +
                      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (size_t k = 0; k < panels.size(); ++k)
        svg += "<g class=\"panel\">\n" + panel_svg(panels[k], PANEL_HEIGHT * static_cast<double>(k)) + "</g>\n";
    return svg + "</svg>\n";
}

PlotArea plot_area(size_t index) {
    const double top = PANEL_HEIGHT * static_cast<double>(index);
    // Must agree with panel_frame, so that a position worked out from here falls where the drawing
    // put it. The panel of index 1 spans 84 to 600 across and 584 to 1016 down.
    return {LEFT, PANEL_WIDTH - RIGHT, top + TOP, top + PANEL_HEIGHT - BOTTOM};
}

double crossover(const PlotCurve& coded, const PlotCurve& bare) {
    auto above = [&](size_t k) { return coded.y[k] > bare.y[k]; };
    // Values are compared index by index, so both curves must be sampled at the same abscissae.
    // Starting at 1 leaves an empty curve or a single sample with no segment to test.
    for (size_t k = 1; k < coded.x.size() && k < bare.x.size(); ++k) {
        // Both ends of the segment need positive rates, for the logarithms below; a rate that
        // underflowed to 0 skips its segment.
        if (!(coded.y[k] > 0 && bare.y[k] > 0 && coded.y[k - 1] > 0 && bare.y[k - 1] > 0)) continue;
        // Finds the first change from above to not above in the order the samples come. A change
        // the other way is ignored, so a caller interested in that one has to reverse the curves.
        if (above(k - 1) && !above(k)) {
            // The logarithms' difference is near linear over one segment.
            const double before = log(coded.y[k - 1] / bare.y[k - 1]), after = log(coded.y[k] / bare.y[k]);
            // `before` is above 0 and `after` is at most 0, so the divisor is positive and t lies
            // between 0 and 1. If coded is twice bare at one end and half of it at the other, t is
            // 0.5, the middle of the segment.
            const double t = before / (before - after);
            return coded.x[k - 1] + t * (coded.x[k] - coded.x[k - 1]);
        }
    }
    // No crossing in the sampled span; callers test for it with isnan.
    return NAN;
}

namespace {

// The abscissae one channel's rows span, and what they hold.
struct RowSpan {
    // Inverted until a drawable row arrives: low <= high later serves as the test that there is
    // something to draw.
    double low = INFINITY, high = -INFINITY;
    bool present = false, p_zero = false, importance = false;
};

RowSpan row_span(const std::vector<Row>& rows, ChannelKind kind) {
    const bool awgn = kind == ChannelKind::AWGN;
    RowSpan span;
    for (const Row& row : rows) {
        if (row.point.kind != kind) continue;
        span.present = true;
        // Noted before rows at p = 0 are passed over, so one of those can set it too.
        span.importance |= row.kind == RowKind::MEASURED && row.method == Method::IMPORTANCE_SAMPLING;
        double x = awgn ? row.point.ebn0_db : row.point.coded_flip;
        // Has no place on a logarithmic axis and would turn the curves' lower end into 0; the flag
        // leaves a note in its stead. `present` is already set, so the channel still gets its
        // panels.
        if (!awgn && x <= 0) {
            span.p_zero = true;
            continue;
        }
        span.low = std::min(span.low, x);
        span.high = std::max(span.high, x);
    }
    return span;
}

// The axes' titles and names, and a note for p = 0.
void name_panels(const MeasuredCode& code, bool awgn, const RowSpan& span, PlotPanel& word_panel,
                 PlotPanel& bit_panel) {
    const codes::LinearCodeTables& linear = code.linear;
    char name[160];
    // The code's name goes in only when program() is false. The text is cut at 159 bytes.
    snprintf(name, sizeof name, "The (%u,%u,%u) code%s%s: ", linear.length(), linear.dimension(), linear.distance(),
             code.program() ? "" : " ", code.program() ? "" : code.name().c_str());
    for (PlotPanel* panel : {&word_panel, &bit_panel}) {
        const bool word = panel == &word_panel;
        // One setting for both flags: the horizontal axis is either Eb/N0 in dB, linear, or a flip
        // probability, logarithmic and capped at 1.
        panel->x_logarithmic = panel->x_is_probability = !awgn;
        panel->title = name + std::string(word ? "word" : "bit") + " error rate, " +
                       (awgn ? "BPSK over AWGN (R = " + rate_text(code) + ")" : "binary symmetric channel");
        panel->x_label = awgn ? "E_b/N_0 (dB)" : "flip probability p of each bit sent";
        panel->y_label = word ? "word error rate" : "bit error rate";
        if (span.p_zero)
            panel->notes.push_back(span.low <= span.high ? "p = 0 is left out: no bit is flipped, no error occurs."
                                                         : "p = 0: no bit is flipped, no error occurs; nothing to draw.");
    }
}

// The span the curves are drawn over: about a single point, and along p
// in whole decades, reaching the channel's limit when it lies within one.
void widen_span(bool awgn, const ShannonLimits& limits, RowSpan& span) {
    // References into the caller's span, so the widening is seen by the steps that follow. The
    // caller has made sure that low <= high.
    double& low = span.low;
    double& high = span.high;
    if (low == high) {
        // One decibel or one decade to each side; without it all samples of a curve would fall on
        // one abscissa.
        if (awgn) low -= 1, high += 1;
        else low /= 10, high = std::min(1.0, high * 10);
    }
    if (!awgn) {
        // With a limit of 0.11, a highest p of 0.05 is carried on to 0.11 and the rounding then
        // takes it to 1; a highest p of 0.005 is more than a decade short and ends at 0.01.
        if (limits.bsc_flip > high && limits.bsc_flip <= 10 * high) high = limits.bsc_flip;
        low = pow(10, floor(log10(low) + 1e-9));
        high = std::min(1.0, pow(10, ceil(log10(high) - 1e-9)));
    }
}

// The exact curves are sampled finely across the span; the bounds, dearer
// to work out, more sparsely.
constexpr int CURVE_SAMPLES = 240, BOUND_SAMPLES = 80;

double sample_x(bool awgn, const RowSpan& span, int k, int of) {
    // `of` counts the segments, so callers run k from 0 to `of` inclusive and get both ends of the
    // span.
    double t = static_cast<double>(k) / of;
    // Along p the steps are equal ratios, which are equally spaced on the logarithmic axis:
    // halfway between 0.001 and 0.1 is 0.01. In dB they are equal differences.
    return !awgn ? span.low * pow(span.high / span.low, t) : span.low + (span.high - span.low) * t;
}

// Each hard decoder's exact curves: [bit, word][decoder].
struct ExactCurves {
    PlotCurve by_rate[2][DECODER_COUNT];
};

void add_exact_curves(const MeasuredCode& code, const ExactTables& exact, bool awgn, const RowSpan& span,
                      ExactCurves& curves, PlotPanel& word_panel, PlotPanel& bit_panel) {
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        // Decoders without exact rates keep empty curves in `curves`; whoever reads by_rate later
        // must apply the same test.
        if (!has_exact(d)) continue;
        for (int word = 0; word < 2; ++word)
            curves.by_rate[word][d] = {reader_name(code, d) + ": exact", STYLES[d].colour, STYLES[d].dashes, 1.8, {}, {}};
    }
    for (int k = 0; k <= CURVE_SAMPLES; ++k) {
        const double x = sample_x(awgn, span, k, CURVE_SAMPLES);
        // Worked out once per abscissa and shared by the decoders, which is why the samples form
        // the outer loop.
        const Point point = awgn ? awgn_point(x, code.linear.rate()) : bsc_point(x);
        for (unsigned d = 0; d < DECODER_COUNT; ++d) {
            if (!has_exact(d)) continue;
            // A bare decoder sees the flip probability of a bit sent without the code, the others
            // that of a coded bit, so curves at one abscissa describe the same channel setting.
            ExactRates rates = decoder_rates(exact.by_decoder[d], DECODERS[d].bare ? point.uncoded_flip : point.coded_flip);
            for (int word = 0; word < 2; ++word) {
                curves.by_rate[word][d].x.push_back(x);
                curves.by_rate[word][d].y.push_back(word ? rates.word : rates.bit);
            }
        }
    }
    // After the sampling, because the panels receive copies; a curve pushed earlier would stay
    // empty. The originals remain for add_crossovers.
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        if (!has_exact(d)) continue;
        word_panel.curves.push_back(curves.by_rate[1][d]);
        bit_panel.curves.push_back(curves.by_rate[0][d]);
    }
}

// Over AWGN: maximum likelihood's bounds, the sphere-packing bound and the
// two Shannon limits. Returns the union bound on the bit error rate.
PlotCurve add_awgn_bounds(const MeasuredCode& code, const LinearCodeBounds& bounds, const ShannonLimits& limits,
                          const RowSpan& span, PlotPanel& word_panel, PlotPanel& bit_panel) {
    const std::string ml = reader_name(code, MAXIMUM_LIKELIHOOD), rate = rate_text(code);
    const unsigned data_bits = code.data_bits();
    const char* colour = STYLES[MAXIMUM_LIKELIHOOD].colour;
    PlotCurve union_word{ml + ": union bound (above)", colour, UNION_DASHES, 1.6, {}, {}};
    PlotCurve de_caen_word{ml + ": de Caen's lower bound", colour, DE_CAEN_DASHES, 1.6, {}, {}};
    // A wrong word has at least one wrong data bit among data_bits, so the word bound divided by
    // their number still lies below the bit error rate.
    PlotCurve de_caen_bit{ml + ": de Caen's bound / " + std::to_string(data_bits) + " (below)", colour, DE_CAEN_DASHES,
                          1.6, {}, {}};
    PlotCurve sphere{"sphere-packing bound (Shannon 1959): any (" + std::to_string(code.word_bits()) + "," +
                         std::to_string(data_bits) + ") code, any decoder",
                     "#000000", SPHERE_PACKING_DASHES, 2.2, {}, {}};
    PlotCurve union_bit{std::string(ml) + ": union bound (above)", colour, UNION_DASHES, 1.6, {}, {}};
    // The union bound uses the exact curves' sample count, not the sparse one: crossover() later
    // compares union_bit with the bare curve index by index.
    for (int k = 0; k <= CURVE_SAMPLES; ++k) {
        const double x = sample_x(true, span, k, CURVE_SAMPLES);
        union_word.x.push_back(x);
        union_word.y.push_back(bounds.union_word(x));
        union_bit.x.push_back(x);
        union_bit.y.push_back(bounds.union_bit(x));
    }
    for (int k = 0; k <= BOUND_SAMPLES; ++k) {
        const double x = sample_x(true, span, k, BOUND_SAMPLES), lower = bounds.de_caen_word(x);
        de_caen_word.x.push_back(x);
        de_caen_word.y.push_back(lower);
        de_caen_bit.x.push_back(x);
        de_caen_bit.y.push_back(lower / data_bits);
        sphere.x.push_back(x);
        sphere.y.push_back(bounds.sphere_packing(x));
    }
    word_panel.curves.push_back(union_word);
    word_panel.curves.push_back(de_caen_word);
    // The sphere-packing bound speaks of whole words, so the bit panel goes without it.
    word_panel.curves.push_back(sphere);
    bit_panel.curves.push_back(union_bit);
    bit_panel.curves.push_back(de_caen_bit);
    // The %.2f survives the joining and is filled in by labelled().
    const VerticalLine soft{limits.soft_db,
                            labelled(("Shannon limit, binary input, R = " + rate + ": %.2f dB").c_str(), limits.soft_db),
                            LIMIT_COLOUR, LIMIT_DASHES};
    const VerticalLine hard{limits.hard_db,
                            labelled(("Shannon limit, hard decisions, R = " + rate + ": %.2f dB").c_str(), limits.hard_db),
                            LIMIT_COLOUR, HARD_LIMIT_DASHES};
    for (PlotPanel* panel : {&word_panel, &bit_panel}) {
        panel->verticals.push_back(soft);
        panel->verticals.push_back(hard);
    }
    return union_bit;
}

// Coding-gain crossovers: the coded bit error rate meeting the bare one.
// Along p the channel worsens: the crossover is where the coded rate
// falls below the bare one as p falls (it rises above it near p = 0.2).
// Over AWGN also where the union bound meets it.
void add_crossovers(const MeasuredCode& code, bool awgn, const ExactCurves& curves, const PlotCurve& union_bit,
                    PlotPanel& bit_panel) {
    // crossover() looks for a fall from above to below. As p rises the coded rate climbs past the
    // bare one instead, so along p both curves are turned to run towards small p.
    const PlotCurve bare_bits = awgn ? curves.by_rate[0][UNCODED] : reversed(curves.by_rate[0][UNCODED]);
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        // The bare decoder would be compared with itself, and a decoder without exact rates has no
        // samples.
        if (d == UNCODED || !has_exact(d)) continue;
        const double x = crossover(awgn ? curves.by_rate[0][d] : reversed(curves.by_rate[0][d]), bare_bits);
        if (isnan(x)) continue;
        // The channel is evaluated afresh at the interpolated abscissa, so the diamond's height is
        // not read off between two samples.
        const Point point = awgn ? awgn_point(x, code.linear.rate()) : bsc_point(x);
        // The label is rounded to a tenth of a decibel, 5.27 giving "5.3 dB", while the diamond
        // stays at the unrounded x.
        bit_panel.crossovers.push_back(
            {x, point.uncoded_flip, awgn ? shortest_decimal(round(x * 10) / 10) + " dB" : format_p(x)});
    }
    if (awgn) {
        // The union bound lies above maximum likelihood's true rate, so the true curve is below
        // the bare one here already; hence "at most" in the label.
        const double x = crossover(union_bit, bare_bits);
        if (!isnan(x))
            bit_panel.crossovers.push_back(
                {x, awgn_point(x).uncoded_flip, "ML at most " + shortest_decimal(round(x * 10) / 10) + " dB"});
    }
}

// The measured rows, and a legend entry for each decoder measured.
void add_measured(const MeasuredCode& code, const std::vector<Row>& rows, ChannelKind kind, bool importance,
                  double family_confidence, PlotPanel& word_panel, PlotPanel& bit_panel) {
    const bool awgn = kind == ChannelKind::AWGN;
    const std::string heading = "Measured" + std::string(importance ? " (importance sampling)" : "") +
                                ", the intervals holding together with " +
                                shortest_decimal(100 * family_confidence) + " % confidence:";
    bool listed[DECODER_COUNT] = {};
    for (const Row& row : rows) {
        // Rows of other kinds and of the other channel have no marker here, and a row with no
        // frames has no rate to show.
        if (row.kind != RowKind::MEASURED || row.point.kind != kind || row.frames == 0) continue;
        const unsigned d = static_cast<unsigned>(row.decoder);
        const double x = awgn ? row.point.ebn0_db : row.point.coded_flip;
        // A rate of exactly 0 becomes an upper limit. The word and bit rates are judged
        // separately, each for its own panel.
        word_panel.markers.push_back({x, row.word_rate, row.word.low, row.word.high, row.word_rate == 0,
                                      STYLES[d].shape, STYLES[d].colour});
        bit_panel.markers.push_back({x, row.bit_rate, row.bit.low, row.bit.high, row.bit_rate == 0, STYLES[d].shape,
                                     STYLES[d].colour});
        listed[d] = true;
    }
    for (PlotPanel* panel : {&word_panel, &bit_panel}) {
        panel->markers_heading = heading;
        // In the decoders' order whatever order the rows came in, and once each, thanks to
        // `listed`.
        for (unsigned d = 0; d < DECODER_COUNT; ++d)
            if (listed[d]) panel->legend_markers.push_back({STYLES[d].shape, STYLES[d].colour, reader_name(code, d)});
    }
}

}  // namespace

std::vector<PlotPanel> error_rate_panels(const MeasuredCode& code, const std::vector<Row>& rows,
                                         const ExactTables& exact, const LinearCodeBounds& bounds,
                                         double family_confidence, const ShannonLimits& limits) {
    std::vector<PlotPanel> panels;
    // AWGN comes first and a channel without rows is skipped, so the result holds pairs of a word
    // panel and then a bit panel. A panel's place in it is the index that plot_area takes.
    for (ChannelKind kind : {ChannelKind::AWGN, ChannelKind::BSC}) {
        const bool awgn = kind == ChannelKind::AWGN;
        RowSpan span = row_span(rows, kind);
        if (!span.present) continue;
        PlotPanel word_panel, bit_panel;
        name_panels(code, awgn, span, word_panel, bit_panel);
        // False when a channel's rows are all at p = 0: its panels then carry a note and no
        // curves, and x_axis_range falls back on a range of its own.
        if (span.low <= span.high) {
            // Before any sampling, as both the exact curves and the bounds take their abscissae
            // from the widened span.
            widen_span(awgn, limits, span);
            ExactCurves curves;
            add_exact_curves(code, exact, awgn, span, curves, word_panel, bit_panel);
            // Stays empty for the binary symmetric channel, where add_crossovers does not look at
            // it.
            PlotCurve union_bit;
            if (awgn) {
                union_bit = add_awgn_bounds(code, bounds, limits, span, word_panel, bit_panel);
            } else {
                const VerticalLine capacity{
                    limits.bsc_flip,
                    labelled(("Shannon limit, R = " + rate_text(code) + ": p = %.3f, where the capacity 1 \u2212 h(p) is " +
                              rate_text(code))
                                 .c_str(),
                             limits.bsc_flip),
                    LIMIT_COLOUR, LIMIT_DASHES};
                word_panel.verticals.push_back(capacity);
                bit_panel.verticals.push_back(capacity);
            }
            // Needs the sampled exact curves and, over AWGN, the union bound, so it follows both.
            add_crossovers(code, awgn, curves, union_bit, bit_panel);
            add_measured(code, rows, kind, span.importance, family_confidence, word_panel, bit_panel);
        }
        panels.push_back(word_panel);
        panels.push_back(bit_panel);
    }
    return panels;
}

}  // namespace lab
