// The lab's plot as SVG, drawn by our own code: for each channel a panel
// of word error rates and one of bit error rates, on a logarithmic axis
// against Eb/N0 in dB or against p (logarithmic, never beyond 1). Exact
// curves, bounds and limits are lines told apart by their dashes as well as
// their colours, measured points are markers of one shape per decoder at
// the point's own abscissa with their intervals (points with no error as
// upper limits), so that the plot reads in grey print; the Shannon limits
// are vertical lines (soft and hard decisions over AWGN, the binary
// symmetric channel's p), and where a coded bit error rate falls below the
// bare one (the coding-gain crossover) is marked, its label placed clear
// of the markers and inside the axes. The legend lists only what the panel
// draws. In a text, "_x" writes x as a subscript (E_b/N_0). Leaves out:
// fonts beyond a generic sans-serif, interaction, anything but plain
// lines, text and simple shapes.
#pragma once
#include <string>
#include <vector>

#include "bounds.h"
#include "report.h"

namespace lab {

enum class MarkerShape { SQUARE, CIRCLE, TRIANGLE, DIAMOND, CROSS };

struct PlotCurve {
    std::string label, colour;
    std::string dashes;  // an SVG stroke-dasharray, empty for a solid line
    double width;
    std::vector<double> x, y;  // y <= 0 is left out (no point on a log axis)
};

struct PlotMarker {
    double x, y;       // y: the measured rate (0 when no error was seen)
    double low, high;  // the interval
    bool upper_limit;  // no error: drawn as an arrow down from `high`
    MarkerShape shape;
    std::string colour;
};

struct PlotLegendMarker {
    MarkerShape shape;
    std::string colour, label;
};

struct VerticalLine {
    double x;
    std::string label, colour, dashes;
};

struct Crossover {  // a coded curve meeting the bare one
    double x, y;
    std::string label;
};

struct PlotPanel {
    std::string title, x_label, y_label;
    bool x_logarithmic;
    bool x_is_probability;  // a logarithmic axis that ends at 1
    std::vector<PlotCurve> curves;
    std::vector<PlotMarker> markers;
    std::vector<std::string> notes;  // written inside the axes
    std::vector<VerticalLine> verticals;
    std::vector<Crossover> crossovers;
    std::string markers_heading;                 // above the legend's markers
    std::vector<PlotLegendMarker> legend_markers;
};

// The x axis a panel is drawn on: its curves and markers, widened when they
// sit at one value, in whole decades when logarithmic, never beyond 1 for
// a probability.
struct AxisRange {
    double low, high;
};
AxisRange x_axis_range(const PlotPanel& panel);

// The whole document; panels one above the other, each a <g
// class="panel">. A measured point is a <g class="mark SHAPE"
// transform="translate(X,Y)">, or class "mark upper-limit"; the legend's
// samples are class "legend-mark ..."; a crossover's label is a <text
// class="crossover-label">.
std::string svg_document(const std::vector<PlotPanel>& panels);
// Where the axes of the panel at `index` lie on the page, in pixels.
struct PlotArea {
    double left, right, top, bottom;
};
PlotArea plot_area(size_t index);

// Where the falling curve `coded` drops below `bare` over their common
// samples, by bisection on the sampled segments; NaN if it never does.
double crossover(const PlotCurve& coded, const PlotCurve& bare);

// The lab's panels of one code: for each channel in its rows, word and bit error
// rates, with the exact curves, the bounds over AWGN, the channel's
// Shannon limits and the measured rows as markers; the legend says the
// intervals' joint confidence. A panel where nothing can be drawn (p = 0
// on a logarithmic axis, every rate below the lowest decade) keeps its
// axes and says why.
std::vector<PlotPanel> error_rate_panels(const MeasuredCode& code, const std::vector<Row>& rows,
                                         const ExactTables& exact, const LinearCodeBounds& bounds,
                                         double family_confidence, const ShannonLimits& limits);

// Where a value falls on an axis from `low` to `high` mapped onto pixels
// [from_px, to_px], linearly or by its logarithm (values > 0).
double axis_position(double value, double low, double high, bool logarithmic, double from_px, double to_px);

}  // namespace lab
