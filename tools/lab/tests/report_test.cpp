// The text table of measured rows at its widest: rates with three-digit
// exponents and intervals whose ends need four digits to differ, in every
// column at once, still make lines of at most 100 columns whose cells
// stay apart.
#include <gtest/gtest.h>

#include <sstream>

#include "report.h"
#include "tables_fixture.h"

namespace {

using Report = LabTables;

TEST_F(Report, TheWidestCellsStillFitInAHundredColumns) {
    const lab::Point point = lab::bsc_point(1e-55);
    const lab::PointFigures figures = lab::point_figures(point, *code, exact, *bounds);
    std::vector<lab::Row> rows;
    for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
        if (!lab::measures(lab::decoders_over(point.kind), d)) continue;
        lab::Row row{};
        row.kind = lab::RowKind::MEASURED;
        row.point = point;
        row.decoder = static_cast<int>(d);
        row.method = lab::Method::IMPORTANCE_SAMPLING;
        row.frames = 1000000;
        row.word_rate = row.bit_rate = row.detected_rate = row.miscorrected_rate = 5.60012e-163;
        row.word = row.bit = row.detected = row.miscorrected = {5.60011e-163, 5.60013e-163};
        row.outside = {"word", "bit"};  // the widest verdict
        rows.push_back(row);
    }
    const std::string text = lab::text_table(rows, {figures}, 0.99, lab::checked_intervals_at(point.kind));
    std::stringstream lines(text);
    unsigned table_lines = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
        if (line.find("5.6001..5.6001e-163") != std::string::npos) {
            ++table_lines;
            std::stringstream words(line);
            unsigned cells = 0;
            for (std::string word; words >> word;) ++cells;
            EXPECT_EQ(cells, line.find("detected") != std::string::npos || line.find("miscorr.") != std::string::npos
                                 ? 4u : 8u)
                << line;
        }
    }
    EXPECT_EQ(table_lines, 5u) << text;
}

}  // namespace
