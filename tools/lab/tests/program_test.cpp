// ecc16-lab as a user runs it: its check with a fixed seed and budget, the
// same counts for any number of threads, its outputs read back (the plot
// by ImageMagick), and every kind of bad command line or output refused
// with one message, the right status and no file left behind.
#include <gtest/gtest.h>
#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tests/temporary_files.h"
#include "linear_code.h"
#include "support/files.h"

namespace {

struct LabRun {
    int status;
    std::string output, errors;
};

class LabProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }
    // Runs the program with the arguments (shell words) in the test's folder.
    // `shell_setup` runs first, in the same shell.
    LabRun run(const std::string& arguments, const std::string& redirect_output = "", const std::string& shell_setup = "") {
        std::string output = folder_ + "/.stdout", errors = folder_ + "/.stderr";
        std::string command = "cd '" + folder_ + "' && " + shell_setup + " '" ECC16_LAB "' " + arguments + " < /dev/null > " +
                              (redirect_output.empty() ? output : redirect_output) + " 2> " + errors;
        int status = system(command.c_str());
        LabRun result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(output), read_file(errors)};
        unlink(output.c_str());
        unlink(errors.c_str());
        return result;
    }
    // What the folder holds, hidden files (the temporaries) included.
    std::vector<std::string> files() const { return temporary_.entries(); }
    const TemporaryFolder temporary_{"lab-test"};
    const std::string folder_ = temporary_.path();
};

const char SMALL_RUN[] = "--bsc 0.05,0.01 --awgn 0:4:4 --max-fe 50 --seed 4 --quiet";

// What a shell command prints, its last line end cut.
std::string run_shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (size_t n; pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    if (pipe != nullptr) pclose(pipe);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::vector<std::string>> tsv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(LabProgram, FixedSeedAndBudgetPassTheCheckAndWriteBothOutputs) {
    LabRun run = this->run(std::string(SMALL_RUN) + " --check --tsv lab.tsv");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("the (16,8,5) code"), std::string::npos);
    EXPECT_NE(run.output.find("Shannon limit at Eb/N0 = 0.187 dB"), std::string::npos);
    EXPECT_NE(run.output.find("1.773 dB with hard decisions"), std::string::npos);
    EXPECT_EQ(run.output.find("OUTSIDE"), std::string::npos);
    EXPECT_EQ(run.output.find("Censored:"), std::string::npos);

    std::vector<std::vector<std::string>> rows = tsv_rows(read_file(folder_ + "/lab.tsv"));
    // Header; per BSC point 3 exact and 3 measured rows; per AWGN point 3
    // exact, a bound, a limit and 5 measured.
    ASSERT_EQ(rows.size(), 1u + 2 * 6 + 2 * 10);
    const std::vector<std::string>& header = rows[0];
    auto column = [&](const std::string& name) {
        size_t at = std::find(header.begin(), header.end(), name) - header.begin();
        EXPECT_LT(at, header.size()) << name;
        return at;
    };
    for (const char* name : {"kind", "method", "channel", "p", "ebn0_db", "decoder", "frames", "word_error_rate",
                             "byte_error_rate", "bit_error_rate", "detected_rate", "miscorrected_rate", "word_error_low",
                             "word_error_high", "verdict"})
        column(name);
    std::map<std::string, int> kinds, measured_decoders;
    for (size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string>& row = rows[k];
        ASSERT_EQ(row.size(), header.size());
        const std::string kind = row[column("kind")], decoder = row[column("decoder")];
        ++kinds[kind];
        const bool is_measured = kind == "measured";
        if (is_measured) ++measured_decoders[decoder];
        EXPECT_EQ(row[column("method")], is_measured ? "mc" : "") << k;
        EXPECT_EQ(row[column("frames")].empty(), !is_measured) << k;
        EXPECT_EQ(row[column("ebn0_db")].empty(), row[column("channel")] == "bsc") << k;
        EXPECT_EQ(row[column("detected_rate")].empty(), decoder != "program") << k;
        if (kind == "bound") EXPECT_EQ(decoder, "ml");
        if (kind == "limit") EXPECT_EQ(decoder, "sphere_packing");
        if (kind == "exact" || is_measured)
            EXPECT_EQ(row[column("miscorrected_rate")].empty(), decoder == "uncoded") << k;
        if (kind == "bound") {  // the maximum likelihood's rates lie between the two bounds
            EXPECT_LT(strtod(row[column("word_error_low")].c_str(), nullptr),
                      strtod(row[column("word_error_high")].c_str(), nullptr));
            EXPECT_EQ(row[column("word_error_high")], row[column("word_error_rate")]);
        }
        char* end;
        strtod(row[column("word_error_rate")].c_str(), &end);
        EXPECT_EQ(*end, '\0') << k;
        if (is_measured) EXPECT_EQ(row[column("verdict")], "ok") << k;
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"bound", 2}, {"exact", 12}, {"limit", 2}, {"measured", 16}}));
    EXPECT_EQ(measured_decoders,
              (std::map<std::string, int>{{"chase2", 2}, {"complete", 4}, {"ml", 2}, {"program", 4}, {"uncoded", 4}}));

    // ImageMagick reads a plot back: the size it was drawn at, not blank
    // (one channel's two panels, markers, bounds and limit: its text is
    // what ImageMagick is slow to draw).
    LabRun plotted = this->run("--awgn 4 --max-fe 20 --quiet --svg lab.svg", "/dev/null");
    ASSERT_EQ(plotted.status, 0) << plotted.errors;
    std::string size = run_shell("convert '" + folder_ + "/lab.svg' -format '%w %h %[fx:standard_deviation>0.05]' info:");
    EXPECT_EQ(size, "1000 1080 1");
}

TEST_F(LabProgram, SameCountsForAnyNumberOfThreadsOtherCountsForAnotherSeed) {
    std::string outputs[4];
    const char* variants[] = {"--threads 1", "--threads 2", "--threads 9", "--threads 2 --seed 5"};
    for (int k = 0; k < 4; ++k) {
        LabRun run = this->run(std::string(SMALL_RUN) + " " + variants[k] + " --tsv out.tsv");
        ASSERT_EQ(run.status, 0) << run.errors;
        outputs[k] = read_file(folder_ + "/out.tsv");
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
    EXPECT_NE(outputs[3], outputs[0]);
}

TEST_F(LabProgram, ExactAloneRunsNoSimulation) {
    LabRun run = this->run("--exact --bsc 0.01 --tsv exact.tsv");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("137 syndromes"), std::string::npos);
    EXPECT_NE(run.output.find("capacity 1 - h(p) = 1/2 at p = 0.1100:"), std::string::npos);
    EXPECT_NE(run.output.find("the same for every one of the 256 codewords sent: yes"), std::string::npos);
    EXPECT_EQ(run.output.find("Measured"), std::string::npos);
    std::string tsv = read_file(folder_ + "/exact.tsv");
    EXPECT_EQ(tsv.find("measured"), std::string::npos);
    EXPECT_NE(tsv.find("exact\t\tbsc\t0.01\t\tprogram\t\t5.079"), std::string::npos) << tsv;

    // Undetected apart from miscorrected: by weight in the text (weight 5:
    // 2,424 turned into another codeword, 24 received as one), and in the
    // TSV a column after the others, which keep their names and order
    // after the code's.
    std::istringstream lines(run.output.substr(run.output.find("Program decoder, by error weight")));
    std::string line, weight_five;
    while (std::getline(lines, line) && weight_five.empty())
        if (line.rfind("     5 ", 0) == 0) weight_five = line;
    EXPECT_EQ(weight_five, "     5      4368          0      1920          24          2424          24            11904");
    const std::vector<std::vector<std::string>> rows = tsv_rows(tsv);
    ASSERT_GE(rows.size(), 3u);
    const std::string before =
        "code kind method channel p ebn0_db decoder frames word_error_rate byte_error_rate bit_error_rate detected_rate "
        "detected_byte_error_rate miscorrected_rate bit_error_rate_tie_low bit_error_rate_tie_high word_errors "
        "byte_errors bit_errors detected detected_byte_errors miscorrected word_error_low word_error_high "
        "byte_error_low byte_error_high bit_error_low bit_error_high detected_low detected_high miscorrected_low "
        "miscorrected_high censored verdict undetected_rate";
    std::string header;
    for (const std::string& name : rows[0]) header += (header.empty() ? "" : " ") + name;
    EXPECT_EQ(header, before);
    // Both syndrome decoders pass on exactly the words whose flips form a
    // codeword: sum over w of A_w p^w (1-p)^(16-w), A_w the weight
    // distribution of the code (24, 44, 40, 45, 40, 28, 24, 10 at 5 to 12).
    const double distribution[] = {24, 44, 40, 45, 40, 28, 24, 10}, p = 0.01;
    double undetected = 0;
    for (unsigned w = 5; w <= 12; ++w) undetected += distribution[w - 5] * pow(p, w) * pow(1 - p, 16.0 - w);
    for (size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string>& row = rows[k];
        ASSERT_EQ(row.size(), rows[0].size());
        EXPECT_EQ(row[0], "program") << k;
        if (row[6] == "uncoded") {
            EXPECT_EQ(row.back(), "") << k;
            continue;
        }
        EXPECT_NEAR(strtod(row.back().c_str(), nullptr), undetected, undetected * 1e-8) << row[6];
        // Word errors are detected, miscorrected or undetected words.
        const double detected = row[11].empty() ? 0 : strtod(row[11].c_str(), nullptr);
        EXPECT_NEAR(detected + strtod(row[13].c_str(), nullptr) + strtod(row.back().c_str(), nullptr),
                    strtod(row[8].c_str(), nullptr), 1e-12) << row[6];
    }
}

// The help and the version, by long and short names, as every program of
// the project gives them.
TEST_F(LabProgram, HelpAndVersionByEitherName) {
    const struct {
        const char* arguments;
        const char* output_starts;
    } cases[] = {
        {"--help", "Usage: ecc16-lab [OPTION]..."},
        {"-h", "Usage: ecc16-lab [OPTION]..."},
        {"--version", "ecc16-lab (ecc16) " ECC16_VERSION "\n"},
        {"-V", "ecc16-lab (ecc16) " ECC16_VERSION "\n"},
    };
    for (const auto& c : cases) {
        LabRun run = this->run(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output.rfind(c.output_starts, 0), 0u) << c.arguments << ": " << run.output;
        EXPECT_EQ(run.errors, "") << c.arguments;
    }
}

TEST_F(LabProgram, BadCommandLinesGiveOneMessageAndStatusTwo) {
    const char* cases[] = {
        "--bsc 1.5", "--bsc -0.1", "--bsc ''", "--bsc 0.1,,0.2", "--bsc nan", "--awgn 5:1", "--awgn 0:5:0",
        "--awgn ''", "--awgn 1:2:3:4", "--max-fe -3", "--max-fe 0", "--max-frames -1", "--max-seconds -2",
        "--threads 0", "--seed x", "--confidence 1", "--tsv", "--frobnicate", "--max-fe",
        // Codes: dependent rows, n over 24, a row wider than n, none, not
        // hexadecimal, no such name, a length alone.
        "--code 3,5,6", "--code 1,2 --length 25", "--code 1000000,2", "--code 7,10 --length 4", "--code ''",
        "--code 7,x1", "--code golay-25-12", "--length 7", "--code hamming-7-4,golay", "--code hamming-7-4 --length 8",
    };
    for (const char* arguments : cases) {
        LabRun run = this->run(std::string(arguments) + " --tsv never.tsv");
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.output, "") << arguments;
        EXPECT_EQ(run.errors.rfind("ecc16-lab: ", 0), 0u) << arguments;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << arguments << ": " << run.errors;
        EXPECT_TRUE(files().empty()) << arguments;
    }
}

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// The TSV without its first column, the code's name.
std::string without_code_column(const std::string& tsv) {
    std::string rest;
    std::stringstream lines(tsv);
    for (std::string line; std::getline(lines, line);) rest += line.substr(line.find('\t') + 1) + "\n";
    return rest;
}

// The general engine (the code given by its rows) on the program's code
// gives what the program's engine gives: the same exact figures, bounds
// and limits, and the same counts from the same streams, in every cell
// but the code's name.
TEST_F(LabProgram, TheProgramsRowsGiveTheProgramsRows) {
    codes::LinearCode program;
    ASSERT_TRUE(codes::named_code("program", program));
    std::string rows;
    char row[16];
    for (uint32_t value : program.rows) {
        snprintf(row, sizeof row, "%s%X", rows.empty() ? "" : ",", static_cast<unsigned>(value));
        rows += row;
    }
    for (const char* arguments : {"--exact --bsc 0,0.01,0.2,0.5,1 --awgn -1:11:3",
                                  "--bsc 0.05,0.01 --awgn 2 --max-fe 40 --max-frames 200000 --method mc",
                                  "--bsc 1e-3 --awgn 7 --max-fe 40 --max-frames 200000 --method is"}) {
        const LabRun named = run(std::string(arguments) + " --quiet --tsv - --code program");
        const LabRun given = run(std::string(arguments) + " --quiet --tsv - --code " + rows);
        ASSERT_EQ(named.status, 0) << arguments << named.errors;
        ASSERT_EQ(given.status, 0) << arguments << given.errors;
        EXPECT_EQ(named.output.rfind("code\tkind\t", 0), 0u);
        EXPECT_EQ(occurrences(named.output, "\nprogram\t"), occurrences(named.output, "\n") - 1) << arguments;
        EXPECT_EQ(occurrences(given.output, "\n" + rows + "\t"), occurrences(given.output, "\n") - 1) << arguments;
        EXPECT_EQ(without_code_column(named.output), without_code_column(given.output)) << arguments;
    }
}

// Each named code's measured rates hold their intervals against its exact
// figures and bounds (--check), by Monte Carlo and by importance sampling
// aimed at that code; every row carries the code's name.
TEST_F(LabProgram, EveryNamedCodeHoldsItsIntervals) {
    for (unsigned k = 0; k < codes::NAMED_CODE_COUNT; ++k) {
        const std::string name = codes::NAMED_CODES[k].name;
        for (const char* arguments : {"--bsc 0.03 --awgn 2 --max-fe 100 --max-frames 300000 --method mc",
                                      "--bsc 2e-3 --awgn 8 --max-fe 100 --max-frames 300000 --method is"}) {
            const LabRun run = this->run("--code " + name + " " + arguments + " --check --quiet --threads 4 --tsv -");
            EXPECT_EQ(run.status, 0) << name << " " << arguments << ": " << run.errors;
            const std::vector<std::vector<std::string>> rows = tsv_rows(run.output);
            ASSERT_GE(rows.size(), 2u) << name;
            const size_t verdict = std::find(rows[0].begin(), rows[0].end(), "verdict") - rows[0].begin();
            unsigned measured = 0;
            for (size_t r = 1; r < rows.size(); ++r) {
                EXPECT_EQ(rows[r][0], name) << r;
                if (rows[r][1] != "measured") continue;
                ++measured;
                EXPECT_EQ(rows[r][verdict], "ok") << name << " " << arguments << ": " << rows[r][6];
            }
            EXPECT_EQ(measured, 3u + 5u) << name << " " << arguments;  // BSC: the hard decoders; AWGN: all five
        }
    }
}

// Several codes: each code's rows in turn, in the text and the TSV.
TEST_F(LabProgram, SeveralCodesEachInTurn) {
    const LabRun run =
        this->run("--code hamming-7-4,program,golay-24-12 --exact --bsc 0.01 --awgn 4,6 --tsv t.tsv --svg c.svg");
    ASSERT_EQ(run.status, 0) << run.errors;
    const size_t hamming = run.output.find("the (7,4,3) code hamming-7-4"),
                 program = run.output.find("the (16,8,5) code of pattern byte E8h"),
                 golay = run.output.find("the (24,12,8) code golay-24-12");
    ASSERT_NE(hamming, std::string::npos) << run.output;
    EXPECT_LT(hamming, program);
    EXPECT_LT(program, golay);
    EXPECT_NE(run.output.find("Codewords of each weight: 1 of weight 0, 759 of weight 8, 2576 of weight 12, 759 of "),
              std::string::npos);
    std::string order;
    for (const std::vector<std::string>& row : tsv_rows(read_file(folder_ + "/t.tsv")))
        if (order.empty() || order.substr(order.rfind(' ') + 1) != row[0]) order += " " + row[0];
    EXPECT_EQ(order, " code hamming-7-4 program golay-24-12");
    // The plot compares them, the report ends with their gains.
    const std::string svg = read_file(folder_ + "/c.svg");
    EXPECT_NE(svg.find("Word error rate by code, BPSK over AWGN"), std::string::npos);
    EXPECT_NE(svg.find("Word error rate by code, binary symmetric channel"), std::string::npos);
    for (const char* label : {"hamming-7-4 (7,4,3): syndrome decoder, exact", "program (16,8,5): syndrome decoder, exact",
                              "golay-24-12 (24,12,8): syndrome decoder, exact"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    EXPECT_NE(run.output.find("Coding gain at a bit error rate of 1e-05, where uncoded BPSK needs 9.59 dB:\n"
                              "  code (n,k,d)           hard decisions, exact  soft ML, by the union bound    soft ML, "
                              "measured\n"
                              "  hamming-7-4 (7,4,3)    0.41 dB (at 9.17 dB)   at least 1.85 dB (at 7.74 dB)  -\n"),
              std::string::npos)
        << run.output;
}

// A full disk: files may grow to one block (512 bytes in /bin/sh, 1,024 in
// bash), and a write beyond fails.
const char FULL_DISK[] = "ulimit -f 1; trap '' XFSZ;";

TEST_F(LabProgram, UnwritableOutputsGiveStatusOneAndLeaveNoFile) {
    struct Case {
        const char *arguments, *shell_setup;
    };
    const Case cases[] = {
        {"--tsv missing-folder/out.tsv", ""},
        {"--svg missing-folder/out.svg", ""},
        {"--tsv .", ""},
        {"--svg good.svg --tsv missing/x.tsv", ""},
        {"--tsv long.tsv", FULL_DISK},
        {"--tsv good.tsv --svg long.svg", FULL_DISK},  // the first is not kept when the second fails
    };
    for (const Case& c : cases) {
        LabRun run = this->run(std::string("--exact --bsc 0.1,0.2,0.3 ") + c.arguments, "/dev/null", c.shell_setup);
        EXPECT_EQ(run.status, 1) << c.arguments;
        const bool cannot = run.errors.rfind("ecc16-lab: cannot write ", 0) == 0 ||
                            run.errors.rfind("ecc16-lab: cannot create ", 0) == 0;
        EXPECT_TRUE(cannot) << c.arguments << ": " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.arguments << ": " << run.errors;
        EXPECT_TRUE(files().empty()) << c.arguments;
    }
    // The report is written last: the files before it are whole and kept.
    LabRun full = this->run("--exact --bsc 0.1 --tsv good.tsv", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors.rfind("ecc16-lab: cannot write the standard output", 0), 0u) << full.errors;
    EXPECT_EQ(files(), std::vector<std::string>{"good.tsv"});
    const std::string tsv = read_file(folder_ + "/good.tsv");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 4);
}

// Numbers in one strict decimal syntax, ranges counted before they are
// made, labels that tell every point apart, and `--` ending the options.
TEST_F(LabProgram, NumbersRangesAndTheEndOfTheOptions) {
    struct Case {
        const char* arguments;
        int status;
        const char* expected;  // in the report (status 0) or the message (status 2)
    };
    const Case cases[] = {
        {"--awgn 1:1:1e-300", 2, "the step 1e-300 does not advance from 1"},
        {"--awgn 5:5:1e-16", 2, "the step 1e-16 does not advance from 5"},
        {"--awgn 0:10:1e-5", 2, "has over 1000 points"},
        {"--bsc ' 0.1'", 2, "' 0.1' is not a probability"},
        {"--bsc '0.1 '", 2, "'0.1 ' is not a probability"},
        {"--bsc 0x0.1", 2, "'0x0.1' is not a probability"},
        {"--bsc 1e-400", 2, "'1e-400' is not a probability"},
        {"--bsc .5e", 2, "'.5e' is not a probability"},
        {"--awgn inf", 2, "'inf' is not an Eb/N0"},
        {"--seed 0x10", 2, "not '0x10'"},
        {"--max-fe 1.5", 2, "not '1.5'"},
        {"--threads ' 2'", 2, "not ' 2'"},
        {"--exact -- --bsc 0.1", 2, "unexpected argument '--bsc'"},
        {"--exact 0.1", 2, "unexpected argument '0.1'"},
        {"--exact --bsc 0.1 --", 0, "\nbsc p=0.1\n"},
        {"--exact --bsc 5e-324", 0, "\nbsc p=5e-324\n"},
        {"--exact --bsc .25,1.e-1", 0, "\nbsc p=0.1\n"},
        {"--exact --awgn -0", 0, "\nawgn 0 dB\n"},
        {"--exact --bsc 0.99999,1", 0, "\nbsc p=0.99999\n"},
        {"--exact --bsc 0.99999,1", 0, "\nbsc p=1\n"},
        {"--exact --awgn 0:0.3:0.1", 0, "\nawgn 0.3 dB\n"},
        {"--exact --awgn 5:5:1", 0, "\nawgn 5 dB\n"},
        {"--exact --max-fe 1e3 --seed 18446744073709551615 --bsc 0.1", 0, "\nbsc p=0.1\n"},
        // A value after an =, as the other programs take it.
        {"--exact --bsc=0.1", 0, "\nbsc p=0.1\n"},
        {"--exact --awgn=1:2 --seed=3 --threads=1", 0, "\nawgn 2 dB\n"},
        {"--bsc=0.1 --exact=1", 2, "--exact takes no value"},
        {"--bsc 0.1 --quiet=", 2, "--quiet takes no value"},
        {"--bsc=", 2, "'' is not a probability"},
        {"--bsc 0.1 --tsv=", 2, "--tsv needs a file name"},
        {"--bsc 0.1 --=x", 2, "unknown option '--=x'"},
    };
    for (const Case& c : cases) {
        // A range that grows without end meets the time limit, not the disk.
        LabRun run = this->run(c.arguments, "", "timeout 5");
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.errors;
        const std::string& text = c.status == 0 ? run.output : run.errors;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.arguments << ": " << text.substr(0, 2000);
        if (c.status == 2) EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << c.arguments;
    }
    // Each point once: four rows of 0 to 0.3 dB, none printed as "-0".
    LabRun range = this->run("--exact --awgn -0:0.3:0.1");
    for (const char* label : {"\nawgn 0 dB\n", "\nawgn 0.1 dB\n", "\nawgn 0.2 dB\n", "\nawgn 0.3 dB\n"}) {
        EXPECT_NE(range.output.find(label), std::string::npos) << label;
    }
    EXPECT_EQ(range.output.find("awgn -"), std::string::npos);
    EXPECT_EQ(range.output.find("awgn 0.4"), std::string::npos);
}

// Two outputs that are one file, by any name, are refused before anything
// is written: one would be lost.
TEST_F(LabProgram, OutputsThatAreOneFileAreRefused) {
    struct Case {
        const char *setup, *arguments;
    };
    const Case cases[] = {
        {"", "--tsv same --svg same"},
        {"", "--tsv same --svg ./same"},
        {"ln -s same link;", "--tsv same --svg link"},
        {"ln -s same link;", "--tsv link --svg same"},
        {"echo old > same; ln same hard;", "--tsv same --svg hard"},
        {"", "--tsv - --svg /dev/stdout"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> before;
        if (system(("cd '" + folder_ + "' && " + c.setup + " true").c_str()) != 0) FAIL() << c.setup;
        before = files();
        LabRun run = this->run(std::string("--exact --bsc 0.1 ") + c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.errors.find("are the same file"), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output, "") << c.arguments;
        EXPECT_EQ(files(), before) << c.arguments;
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/*").c_str()), 0);
    }
}

// An output that is the file standard output or standard error goes to,
// by any name but theirs, is refused before anything is written: replaced,
// it would take the report or the messages with it.
TEST_F(LabProgram, AnOutputThatIsTheFileOfTheReportOrTheMessagesIsRefused) {
    const struct {
        const char *setup, *command, *messages;  // messages: where standard error goes
        const char* refusal;
    } cases[] = {
        {"", "--tsv same > same", ".stderr", "--tsv 'same' is the file standard output goes to"},
        {"", "--svg ./same > same", ".stderr", "--svg './same' is the file standard output goes to"},
        {"ln -s same link;", "--tsv link > same", ".stderr", "--tsv 'link' is the file standard output goes to"},
        {"ln -s same link;", "--tsv same > link", ".stderr", "--tsv 'same' is the file standard output goes to"},
        {"echo old > same; ln same hard;", "--tsv hard > same", ".stderr", "--tsv 'hard' is the file standard output goes to"},
        {"", "--tsv /dev/fd/3 3> same > same", ".stderr", "--tsv '/dev/fd/3' is the file standard output goes to"},
        {"", "--tsv other --svg same > .stdout", "same", "--svg 'same' is the file standard error goes to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(system(("cd '" + folder_ + "' && " + c.setup + " true").c_str()), 0);
        const int status = system(("cd '" + folder_ + "' && '" ECC16_LAB "' --exact --bsc 0.1 " + c.command +
                                   " 2> " + c.messages + " < /dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        const std::string messages = read_file(folder_ + "/" + c.messages);
        EXPECT_EQ(messages, std::string("ecc16-lab: ") + c.refusal +
                                "; one of the two would be lost\nTry 'ecc16-lab --help' for more information.\n");
        if (std::string(c.messages) != "same") EXPECT_EQ(read_file(folder_ + "/same"), "") << "nothing written";
        EXPECT_EQ(read_file(folder_ + "/other"), "") << "nothing written";
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/* '" + folder_ + "'/.??*").c_str()), 0);
    }
}

// Names that mean standard output are written there, in the report's
// place; a link's target is written and the link kept, a dangling one too.
TEST_F(LabProgram, OutputNamesForStandardOutputAndLinks) {
    struct Case {
        const char *setup, *arguments, *stdout_to;  // stdout_to: a file of the folder, or "|" for a pipe
        const char *stdout_begins, *file, *file_begins;
    };
    const Case cases[] = {
        {"", "--tsv -", "|", "code\tkind\tmethod\t", nullptr, nullptr},
        {"", "--tsv -", "out.txt", "code\tkind\tmethod\t", nullptr, nullptr},
        {"", "--svg -", "|", "<?xml", nullptr, nullptr},
        {"", "--tsv /dev/stdout", "|", "code\tkind\tmethod\t", nullptr, nullptr},
        {"", "--tsv /proc/self/fd/1", "|", "code\tkind\tmethod\t", nullptr, nullptr},
        {"", "--tsv /proc/self/fd/1", "out.txt", "code\tkind\tmethod\t", nullptr, nullptr},
        {"ln -s target.tsv dangling;", "--tsv dangling", "|", "ecc16-lab: the (16,8,5) code", "target.tsv",
         "code\tkind\tmethod\t"},
        {"echo old > target.tsv; ln -s target.tsv link;", "--tsv link", "|", "ecc16-lab: the", "target.tsv",
         "code\tkind\tmethod\t"},
        {"", "--tsv out.tsv --svg -", "|", "<?xml", "out.tsv", "code\tkind\tmethod\t"},
    };
    for (const Case& c : cases) {
        if (system(("cd '" + folder_ + "' && " + c.setup + " true").c_str()) != 0) FAIL() << c.setup;
        const bool pipe = std::string(c.stdout_to) == "|";
        const std::string command = "cd '" + folder_ + "' && '" ECC16_LAB "' --exact --bsc 0.1 " + c.arguments +
                                    (pipe ? " | cat > piped.txt" : std::string(" > ") + c.stdout_to);
        ASSERT_EQ(system(command.c_str()), 0) << c.arguments;
        const std::string output = read_file(folder_ + "/" + (pipe ? "piped.txt" : c.stdout_to));
        EXPECT_EQ(output.rfind(c.stdout_begins, 0), 0u) << c.arguments << " > " << c.stdout_to << ": "
                                                         << output.substr(0, 200);
        if (std::string(c.stdout_begins).rfind("ecc16-lab: the", 0) != 0)  // only the output, no report beside it
            EXPECT_EQ(output.find("ecc16-lab: the (16,8,5) code"), std::string::npos) << c.arguments;
        EXPECT_EQ(read_file(folder_ + "/-"), "") << c.arguments << ": a file named '-'";
        if (c.file != nullptr)
            EXPECT_EQ(read_file(folder_ + "/" + c.file).rfind(c.file_begins, 0), 0u) << c.arguments;
        struct stat status;
        if (lstat((folder_ + "/link").c_str(), &status) == 0) EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.arguments;
        if (lstat((folder_ + "/dangling").c_str(), &status) == 0) EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.arguments;
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/* '" + folder_ + "'/.??*").c_str()), 0);
    }
}

// An output named by standard error, where standard error shares the file
// or the pipe of standard output (2>&1, whether truncated or appended to),
// is written beside the report, not in its place: both are kept.
TEST_F(LabProgram, AnOutputThroughStandardErrorKeepsTheReportBesideIt) {
    const struct {
        const char *setup, *command, *kept_in, *output_begins;
    } cases[] = {
        {"", "--tsv /dev/stderr > both 2>&1", "both", "code\tkind\tmethod\t"},
        {"echo old > both;", "--tsv /dev/stderr >> both 2>&1", "both", "code\tkind\tmethod\t"},
        {"", "--svg /proc/self/fd/2 > both 2>&1", "both", "<?xml"},
        {"", "--tsv /dev/fd/2 2>&1 | cat > both", "both", "code\tkind\tmethod\t"},
        {"mkfifo fifo; { cat fifo > both & };", "--svg /dev/stderr > fifo 2>&1; wait", "both", "<?xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const int status = system(("cd '" + folder_ + "' && " + c.setup + " '" ECC16_LAB
                                   "' --exact --bsc 0.1 < /dev/null " + c.command).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string kept = read_file(folder_ + "/" + c.kept_in);
        EXPECT_NE(kept.find("ecc16-lab: the (16,8,5) code"), std::string::npos) << "the report: " << kept.substr(0, 300);
        EXPECT_NE(kept.find(c.output_begins), std::string::npos) << "the output: " << kept.substr(0, 300);
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/* '" + folder_ + "'/.??*").c_str()), 0);
    }
}

TEST_F(LabProgram, APipeNamedAsOutputIsWrittenThroughAndStaysAPipe) {
    const std::string pipe = folder_ + "/out.tsv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string command = "cd '" + folder_ + "' && { cat out.tsv > copy.tsv & reader=$!; '" ECC16_LAB
                          "' --exact --bsc 0.1 --tsv out.tsv > /dev/null; status=$?; wait $reader; exit $status; }";
    int status_of_run = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status_of_run) && WEXITSTATUS(status_of_run) == 0);
    struct stat status;
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(read_file(folder_ + "/copy.tsv").rfind("code\tkind\tmethod\tchannel\t", 0), 0u);
}

TEST_F(LabProgram, ACheckThatFailsEndsWithStatusOne) {
    // Intervals of 89 % each: this seed puts one of the nine beside its value.
    LabRun run = this->run("--bsc 0.05 --max-fe 50 --quiet --check --confidence 0.000001 --seed 1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("OUTSIDE"), std::string::npos);
    EXPECT_NE(run.errors.find("intervals checked miss their exact value or bounds"), std::string::npos);
}

// Every signal whose default action ends the process removes the
// temporary files first, then ends it as the signal would.
TEST_F(LabProgram, EverySignalThatEndsTheRunLeavesNoFile) {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,
                                SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGPIPE};
    // SIGKILL too, where the file system has files of no name (O_TMPFILE).
    if (has_unnamed_files(folder_)) signals.push_back(SIGKILL);
    for (int signal_number : signals) {
        pid_t child = fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(folder_.c_str()) != 0 || freopen("/dev/null", "w", stdout) == nullptr ||
                freopen("/dev/null", "w", stderr) == nullptr)
                _exit(126);
            execl(ECC16_LAB, ECC16_LAB, "--bsc", "1e-6", "--threads", "1", "--tsv", "out.tsv", "--svg", "out.svg",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Stop the run as soon as both temporary files are open.
        for (int k = 0; k < 100000 && files_open_in(child, folder_) < 2; ++k) usleep(100);
        EXPECT_EQ(files_open_in(child, folder_), 2u) << strsignal(signal_number);
        kill(child, signal_number);
        int status;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << strsignal(signal_number);
        EXPECT_TRUE(files().empty()) << strsignal(signal_number);
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/.??* '" + folder_ + "'/*").c_str()), 0);
    }
}

// The files come before the report: a reader who leaves after three lines
// ends the run (SIGPIPE) but costs no file.
TEST_F(LabProgram, AReaderWhoLeavesEarlyCostsNoFile) {
    std::string points;  // 1,000 of them: a report far beyond what a pipe holds
    for (int k = 1; k <= 1000; ++k) points += (k > 1 ? "," : "") + std::to_string(k * 0.0004);
    const std::string command = "cd '" + folder_ + "' && { '" ECC16_LAB "' --exact --bsc " + points +
                                " --tsv out.tsv --svg out.svg; echo $? > status; } | head -3 > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(read_file(folder_ + "/status"), "141\n");  // 128 + SIGPIPE
    std::vector<std::string> names = files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.svg", "out.tsv", "status"}));
    const std::string tsv = read_file(folder_ + "/out.tsv"), svg = read_file(folder_ + "/out.svg");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 1 + 3 * 1000);
    EXPECT_GE(svg.size(), 7u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// The threads follow the cores the process may run on (its affinity, as
// taskset or mpirun's binding sets it), and the report says when more
// were asked for than there are cores.
TEST_F(LabProgram, ThreadsByTheCoresItMayRunOnAndSaidWhenTheyShare) {
    struct Case {
        const char* cores;  // taskset -c
        const char* threads;
        const char* said;
    };
    const Case cases[] = {
        {"0", "", "Seed 1, 1 thread, Monte Carlo;"},
        {"0,1", "", "Seed 1, 2 threads, Monte Carlo;"},
        {"0", "--threads 8", "Seed 1, 8 threads on 1 core, Monte Carlo;"},
        {"0,1", "--threads 3", "Seed 1, 3 threads on 2 cores, Monte Carlo;"},
        {"0-2", "--threads 2", "Seed 1, 2 threads, Monte Carlo;"},
    };
    for (const Case& c : cases) {
        LabRun run = this->run(std::string("--bsc 0.01 --max-frames 1000 --quiet ") + c.threads, "",
                               std::string("taskset -c ") + c.cores);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.cores << " " << c.threads << "\n" << run.output;
    }
}

// The time cap holds however many threads share one processor, and a
// request whose caps allow more than three minutes says so first.
TEST_F(LabProgram, TheTimeCapHoldsWhateverTheThreads) {
    // 1,024 blocks of AWGN frames, all begun at once on one processor, take
    // 15 s and more to finish; a cap of 0.2 s must end the point long before,
    // without counting the blocks it abandoned. Told by the frames counted,
    // not by a clock: no processor finishes 256 blocks (16.8 M frames through
    // five decoders) within the cap.
    LabRun crowded = this->run("--awgn 12 --threads 1024 --max-seconds 0.2 --quiet --tsv -", "", "taskset -c 0");
    ASSERT_EQ(crowded.status, 0) << crowded.errors;
    std::vector<std::vector<std::string>> rows = tsv_rows(crowded.output);
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string>& header = rows[0];
    auto cell = [&](const std::vector<std::string>& row, const char* name) {
        return row.at(std::find(header.begin(), header.end(), name) - header.begin());
    };
    int measured_rows = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        if (cell(rows[k], "kind") != "measured") continue;
        ++measured_rows;
        EXPECT_EQ(cell(rows[k], "censored"), "yes") << k;
        const long frames = std::stol(cell(rows[k], "frames"));
        EXPECT_GE(frames, 65536) << k;  // a point keeps its first block
        EXPECT_LT(frames, 256L * 65536) << k;
    }
    EXPECT_EQ(measured_rows, 5) << crowded.output;
    // The report says which points a cap ended, and what counts further.
    LabRun capped = this->run("--awgn 1,12 --max-frames 1 --quiet");
    ASSERT_EQ(capped.status, 0) << capped.errors;
    EXPECT_NE(capped.output.find("\nCensored: 2 of the 2 points stopped at a cap"), std::string::npos) << capped.output;
    EXPECT_NE(capped.output.find("--method is reaches"), std::string::npos) << capped.output;

    struct Case {
        const char* arguments;
        bool warned;
    };
    // The default cap is 5 s: 36 points stay within three minutes, 37 do not.
    const Case cases[] = {{"--awgn 0:3.6:0.1 --max-fe 1", true},
                          {"--awgn 0:3.5:0.1 --max-fe 1", false},
                          {"--bsc 0.4,0.3,0.2,0.1 --max-fe 1 --max-seconds 46", true},
                          {"--bsc 0.4,0.3,0.2,0.1 --max-fe 1 --max-seconds 45", false},
                          {"--bsc 0.4 --max-fe 1 --max-seconds 1e4", true},
                          {"--bsc 0.4,0.3,0.2,0.1 --max-fe 1 --quiet", false}};
    for (const Case& c : cases) {
        LabRun run = this->run(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.find("this run may take up to") != std::string::npos, c.warned)
            << c.arguments << ": " << run.errors;
    }
}

// Where nothing can be drawn the plot keeps its axes and says why; p stays
// within [0, 1].
TEST_F(LabProgram, APlotWithNothingToDrawSaysWhy) {
    struct Case {
        const char* arguments;
        const char* note;
    };
    const Case cases[] = {
        {"--bsc 0", "nothing to draw"},
        {"--bsc 0,0.01", "p = 0 is left out"},
        {"--awgn 50", "below 10"},
        {"--bsc 1e-300", "below 10"},
        {"--bsc 0.5", nullptr},
    };
    for (const Case& c : cases) {
        LabRun run = this->run(std::string("--exact --svg plot.svg ") + c.arguments, "/dev/null");
        ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.errors;
        const std::string svg = read_file(folder_ + "/plot.svg");
        EXPECT_NE(svg.find("fill=\"none\" stroke=\"black\""), std::string::npos) << c.arguments << ": no axes";
        if (c.note != nullptr) EXPECT_NE(svg.find(c.note), std::string::npos) << c.arguments;
        // No tick of p = 10 (an exponent 1 beside a 10).
        EXPECT_EQ(svg.find("text-anchor=\"start\">1</text>"), std::string::npos) << c.arguments;
    }
}

// Every line the lab writes fits in 100 columns: the help, the exact
// tables, the report of each method, the progress and the messages.
TEST_F(LabProgram, EveryLineWithinAHundredColumns) {
    const char* runs[] = {
        "--help",
        "--exact --bsc 0.1,1e-300,0.123456789012345678 --awgn -12.5,0,4.75,50",
        "--bsc 0.05 --awgn 1 --max-fe 20 --max-frames 100000",
        "--method is --bsc 1e-5 --awgn 9 --max-frames 8192",
        "--method is --bsc 1e-55,1e-300 --awgn 26 --max-frames 8192",
        "--bsc 0.5 --max-fe 1 --max-seconds 1000",
        "--awgn 1:2:3:4",
    };
    for (const char* arguments : runs) {
        LabRun run = this->run(arguments);
        for (const std::string* text : {&run.output, &run.errors}) {
            std::stringstream lines(*text);
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(line.size(), 100u) << arguments << ": " << line;
        }
    }
}

// Counts of one take the singular wherever the lab counts: a point, a
// frame, a thread, a word error; counts of two the plural.
TEST_F(LabProgram, OneOfAThingIsSingular) {
    const std::regex plural_of_one("(^|[^0-9,.])1 (points|frames|threads|word errors|intervals|processes)\\b");
    for (const char* arguments : {"--bsc 0.3 --max-frames 1 --max-fe 1 --threads 1 --max-seconds 1000",
                                  "--method is --bsc 0.3 --max-frames 1 --max-fe 1 --threads 1 --max-seconds 1000",
                                  "--bsc 0.3 --max-frames 1 --max-fe 1 --max-seconds 1e-9"}) {
        LabRun run = this->run(arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.errors;
        for (const std::string* text : {&run.output, &run.errors})
            EXPECT_FALSE(std::regex_search(*text, plural_of_one)) << arguments << ":\n" << *text;
        std::string flat = run.output;  // the report's lines joined, as wrapping cuts anywhere
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        EXPECT_NE(flat.find("1 word error (at most 1 frame or"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("bsc p=0.3: 1 frame"), std::string::npos) << run.output;
    }
    LabRun one = run("--bsc 0.3 --max-frames 1 --threads 1 --max-seconds 1000");
    EXPECT_NE(one.errors.find("ecc16-lab: 1 point of up to 1000 s: this run"), std::string::npos) << one.errors;
    EXPECT_NE(one.output.find("Seed 1, 1 thread, Monte Carlo"), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("Censored: the point stopped at a cap"), std::string::npos) << one.output;
    LabRun two = run("--bsc 0.3,0.4 --max-frames 2 --max-fe 2 --threads 2 --max-seconds 1000");
    std::replace(two.output.begin(), two.output.end(), '\n', ' ');
    EXPECT_NE(two.output.find("2 word errors (at most 2 frames"), std::string::npos) << two.output;
    EXPECT_NE(two.errors.find("2 points of up to 1000 s each"), std::string::npos) << two.errors;
}

// A system that refuses threads (here too little memory for their stacks,
// which any user, root too, can be given) gets a run on those that start,
// said in one line, with the same counts; with none started, one line,
// status 1 and no file.
TEST_F(LabProgram, RunsOnTheThreadsItCanStart) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under ulimit -v";
#endif
    const std::string measure = "--bsc 0.01 --max-fe 1000000 --max-frames 300000 --max-seconds 1000 --quiet --tsv lab.tsv";
    ASSERT_EQ(run(measure + " --threads 2").status, 0);
    const std::string counts = read_file(folder_ + "/lab.tsv");
    LabRun some = run(measure + " --threads 1024", "", "ulimit -s 8192; ulimit -v 250000;");
    EXPECT_EQ(some.status, 0) << some.errors;
    std::smatch started;
    ASSERT_TRUE(std::regex_match(some.errors, started,
                                 std::regex("ecc16-lab: started ([0-9]+) of 1024 threads; running on \\1\n")))
        << some.errors;
    const int threads = std::stoi(started[1]);
    EXPECT_GE(threads, 1);
    EXPECT_LT(threads, 1024);
    // More threads than cores may be told ("29 threads on 15 cores").
    EXPECT_TRUE(std::regex_search(
        some.output, std::regex("Seed 1, " + std::to_string(threads) + " threads?( on [0-9]+ cores?)?, Monte Carlo")))
        << some.output;
    EXPECT_EQ(read_file(folder_ + "/lab.tsv"), counts);

    ASSERT_EQ(unlink((folder_ + "/lab.tsv").c_str()), 0);
    LabRun none = run(measure + " --threads 4", "", "ulimit -s 4000000; ulimit -v 2000000;");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.errors, "ecc16-lab: cannot start any of the 4 threads asked for (--threads 1 needs none)\n");
    EXPECT_EQ(none.output, "");
    EXPECT_TRUE(files().empty());
}

// Under any memory limit (ulimit -v, from too little to start a thread to
// enough for the run), the lab runs, or says in a line why it cannot and
// ends with status 1, leaving no file: never an abort.
TEST_F(LabProgram, AnyMemoryLimitIsARunOrOneLine) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under ulimit -v";
#endif
    const std::string measure = "--bsc 0.1 --max-frames 20000 --quiet --threads 4 --tsv lab.tsv";
    for (int kilobytes = 8000; kilobytes <= 64000; kilobytes += 1000) {
        SCOPED_TRACE(kilobytes);
        LabRun limited = run(measure, "", "ulimit -v " + std::to_string(kilobytes) + ";");
        if (limited.status == 0) {
            EXPECT_NE(limited.output.find("ecc16-lab: the (16,8,5) code"), std::string::npos);
        } else {
            EXPECT_EQ(limited.status, 1) << limited.errors;
            // The threads it could start, if it said so, then why it ended.
            EXPECT_TRUE(std::regex_match(limited.errors,
                                         std::regex("(ecc16-lab: started [0-9]+ of 4 threads; running on [0-9]+\n)?"
                                                    "ecc16-lab: [^\n]+\n")))
                << limited.errors;
            EXPECT_TRUE(files().empty());
        }
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/* '" + folder_ + "'/.??*").c_str()), 0);
    }
}

// Rates with three-digit exponents keep their columns apart, and no
// interval that is not a point looks like one (near p = 1 an end has the
// digits it needs beside an end of exactly 1): in every line of a measured
// table each word is a name, a rate, an interval with its ends apart, or
// a verdict, within 100 columns.
TEST_F(LabProgram, TableCellsStayApartAndIntervalsLookLikeIntervals) {
    const std::string rate = "(0|1|[1-9]\\.[0-9]{2,4}e[-+][0-9]{2,3})";
    // Two rates, or two mantissas over one exponent ("9.978..9.980e-01").
    const std::regex interval(rate + "\\.\\." + rate), cell(rate + "|bounds|ok");
    const std::regex shared("([0-9]\\.[0-9]{3,4})\\.\\.([0-9]\\.[0-9]{3,4})(e[-+][0-9]{2,3})");
    const char* const names[] = {"program", "detected", "miscorr.", "complete", "ml", "chase2", "uncoded"};
    struct Case {
        const char* arguments;
        unsigned table_lines;
    };
    const Case cases[] = {{"--method is --bsc 1e-55,0.01 --awgn 24 --max-frames 8192", 2 * 5 + 7},
                          {"--method is --bsc 0.8,0.9999 --max-frames 8192", 2 * 5},
                          {"--bsc 0.9,0.999 --max-frames 70000", 2 * 5},
                          {"--bsc 0.5 --max-fe 2000000 --max-frames 3000000 --max-seconds 1000", 5}};
    for (const Case& c : cases) {
        LabRun run = this->run(std::string(c.arguments) + " --quiet --check");
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.errors;
        std::stringstream lines(run.output);
        unsigned table_lines = 0;
        for (std::string line; std::getline(lines, line);) {
            std::stringstream words(line);
            std::string name;
            if (line.compare(0, 2, "  ") != 0 || !(words >> name) ||
                std::find(std::begin(names), std::end(names), name) == std::end(names))
                continue;
            ++table_lines;
            EXPECT_LE(line.size(), 100u) << line;
            for (std::string word; words >> word;) {
                std::smatch ends;
                if (std::regex_match(word, ends, interval))
                    EXPECT_LT(std::stod(ends[1]), std::stod(ends[2])) << "'" << word << "' in: " << line;
                else if (std::regex_match(word, ends, shared))
                    EXPECT_LT(std::stod(ends[1].str() + ends[3].str()), std::stod(ends[2].str() + ends[3].str()))
                        << "'" << word << "' in: " << line;
                else
                    EXPECT_TRUE(std::regex_match(word, cell)) << "'" << word << "' in: " << line;
            }
        }
        EXPECT_EQ(table_lines, c.table_lines) << c.arguments;
    }
}

// On a terminal the progress is one line rewritten in place, cut to the
// width, that gives way to a plain line when the point ends.
TEST_F(LabProgram, ProgressInPlaceOnATerminal) {
    // A private tmux server, its one pane 60 columns wide.
    const std::string tmux = "LANG=C.UTF-8 tmux -u -f /dev/null -L ecc16-lab-" + std::to_string(getpid());
    ASSERT_EQ(system((tmux + " new-session -d -x 60 -y 12 'env PS1=$ sh'").c_str()), 0);
    auto screen_shows = [&](const std::string& text, int seconds) {
        for (int k = 0; k < seconds * 25; ++k) {
            if (run_shell(tmux + " capture-pane -p").find(text) != std::string::npos) return true;
            usleep(40000);
        }
        return false;
    };
    ASSERT_EQ(system((tmux + " send-keys -l \"'" ECC16_LAB "' --awgn 9 --threads 2 --max-seconds 1 > /dev/null;"
                             " echo fin''ished\"; " + tmux + " send-keys Enter").c_str()),
              0);
    EXPECT_TRUE(screen_shows("point 1/1, awgn 9 dB: ", 10)) << run_shell(tmux + " capture-pane -p");
    EXPECT_TRUE(screen_shows("finished", 20)) << run_shell(tmux + " capture-pane -p");
    const std::string screen = run_shell(tmux + " capture-pane -p");
    EXPECT_EQ(system((tmux + " kill-server").c_str()), 0);
    EXPECT_NE(screen.find("ecc16-lab: point 1 of 1, awgn 9 dB: "), std::string::npos) << screen;
    EXPECT_NE(screen.find("censored at the time cap"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("point 1/1"), std::string::npos) << "a rest of the line in place:\n" << screen;
}

}  // namespace
