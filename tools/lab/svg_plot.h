// The lab's plot as SVG, drawn by our own code: panels of error rates on a
// logarithmic axis against Eb/N0 in dB or against p (logarithmic), exact
// curves as lines, measured points with their intervals, points with no
// error as upper limits, axes, ticks and a legend. Leaves out: fonts
// beyond a generic sans-serif, interaction, anything but plain lines, text
// and simple shapes.
#pragma once
#include <string>
#include <vector>

#include "report.h"

namespace lab {

struct PlotCurve {
    std::string label, colour;
    bool dashed;
    std::vector<double> x, y;  // y <= 0 is left out (no point on a log axis)
};

struct PlotMarker {
    double x, y;        // y: the measured rate (0 when no error was seen)
    double low, high;   // the interval
    bool upper_limit;   // no error: drawn as an arrow down from `high`
    bool square;        // word error rate; a circle for bit error rate
    std::string colour;
    double x_offset_px; // keeps the decoders' markers apart
};

struct PlotPanel {
    std::string title, x_label;
    bool x_logarithmic;
    bool x_is_probability;  // a logarithmic axis that ends at 1
    std::vector<PlotCurve> curves;
    std::vector<PlotMarker> markers;
    std::vector<std::string> notes;  // written inside the axes
};

// The x axis a panel is drawn on: its curves and markers, widened when they
// sit at one value, in whole decades when logarithmic, never beyond 1 for
// a probability.
struct AxisRange {
    double low, high;
};
AxisRange x_axis_range(const PlotPanel& panel);

// The whole document; panels one above the other.
std::string svg_document(const std::vector<PlotPanel>& panels);

// The lab's panels: one per channel present in the rows, with the exact
// curves of the three decoders over the channel's range and the measured
// rows as markers. A panel where nothing can be drawn (p = 0 on a
// logarithmic axis, every rate below the lowest decade) keeps its axes and
// says why.
std::vector<PlotPanel> error_rate_panels(const std::vector<Row>& rows, const ExactTables& exact);

// Where a value falls on an axis from `low` to `high` mapped onto pixels
// [from_px, to_px], linearly or by its logarithm (values > 0).
double axis_position(double value, double low, double high, bool logarithmic, double from_px, double to_px);

}  // namespace lab
