// ecc16-lab: how well the demonstration's code corrects. Exact figures
// (every error pattern through the core's own decoder), bounds and limits,
// and measurements by Monte Carlo or importance sampling over a binary
// symmetric channel and over BPSK with AWGN, with hard and soft decoders,
// each measured rate beside its reference with an interval and a verdict.
// This file reads the command line, runs the points and writes the
// outputs; the rules are in the other files. The same file makes
// ecc16-lab-mpi: only the team it is linked with differs (team.h).
#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CODE/code.h"
#include "bounds.h"
#include "code_tables.h"
#include "decoders.h"
#include "exact.h"
#include "numbers.h"
#include "platform/linux/shown_text.h"
#include "progress.h"
#include "report.h"
#include "simulate.h"
#include "svg_plot.h"
#include "team.h"
#include "whole_output.h"

namespace {

constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;
constexpr unsigned MOST_POINTS = 1000;
constexpr double LONG_REQUEST_SECONDS = 180;

// After the team's first lines.
const char USAGE[] =
    "How often the ecc16 code, the (16,8,5) code (8 data bits, 8 parity bits, minimum distance 5),\n"
    "fails: exact figures from every error pattern through the program's own decoder, bounds and\n"
    "limits, and measured rates beside them, each with its interval.\n"
    "\n"
    "Points (without either, --awgn 0:10:1):\n"
    "  --bsc P[,P...]         binary symmetric channel, each bit flipped with probability P (0 to 1)\n"
    "  --awgn FROM:TO[:STEP]  BPSK over AWGN, Eb/N0 in dB from FROM to TO by STEP (default 1);\n"
    "                         or a list A[,B...]\n"
    "What to do:\n"
    "  --exact                print the exact figures, bounds and limits alone (no simulation)\n"
    "  --method mc|is         measure by Monte Carlo (default) or by importance sampling\n"
    "  --check                end with status 1 if any measured rate falls outside its interval\n"
    "  --tsv FILE             write every row as tab-separated values\n"
    "  --svg FILE             write the plot of curves, bounds and measured points\n"
    "Measurement:\n"
    "  --max-fe N             stop a point once every decoder has N word errors (default 100)\n"
    "  --max-frames N         or at N frames (default 10000000000; then censored)\n"
    "  --max-seconds S        or after S seconds (default 5; then censored, and the counts\n"
    "                         depend on the machine)\n"
    "  --seed N               seed of the random streams (default 1)\n"
    "  --threads N            threads (default: the processors this process may use); the counts\n"
    "                         are the same for any number\n"
    "  --confidence C         confidence that all intervals hold together (default 0.99); each\n"
    "                         gets its share (Bonferroni)\n"
    "  --quiet                no progress on standard error\n"
    "  -h, --help, -V, --version\n"
    "\n"
    "Each frame is a random data byte, encoded by ENCODEBYTE, sent through the channel to every\n"
    "decoder: the program's syndrome decoder and the nearest codeword from hard decisions, and over\n"
    "AWGN maximum likelihood and Chase-2 from soft values; the same byte is also sent bare. Over AWGN\n"
    "the code bits carry half the energy of a bare bit (rate 1/2): sigma^2 = 1 / (2 R Eb/N0).\n"
    "Importance sampling draws each decoder's frames from a law aimed at its own failures and\n"
    "weights them by their likelihood ratio, for rates down to 1e-12 and below in seconds.\n"
    "Without options the run takes about 20 s on 4 cores: where maximum likelihood fails too rarely\n"
    "to count 100 times in 5 s (8 dB and up) the point stops at the time cap, censored, its intervals\n"
    "showing how far counting reached; --method is reaches below, --max-seconds counts longer.\n"
    "Numbers are plain decimals (0.01, 1e-3); a value follows its option or an = (--bsc=0.1);\n"
    "-- ends the options. See ecc16-lab(1).\n"
    "\n"
    "Exit status: 0 on success, 1 if an output could not be written, the decoder check failed or\n"
    "(with --check) a rate fell outside its interval, 2 if the command line is wrong. Output files\n"
    "are written whole or not at all, before the report.\n";

const char* const NAME = lab::Team::program_name();
// Only the lead of a team speaks: the others have the same command line,
// as the team makes sure.
bool speaks = true;
lab::Team* team_of_run;

int tell_bad_command_line(const std::string& problem) {
    if (speaks)
        fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", NAME, shown_text(problem).c_str(), NAME);
    return STATUS_BAD_COMMAND_LINE;
}

// Every process of a team comes here once, before anything else, with
// what it made of the command line: the same outcome and, to run, the same
// options but --threads (each process's own). False when one differs: the
// lead has said which, and every process ends with status 2.
bool command_line_agreed(const std::string& outcome) {
    const unsigned differing = team_of_run->first_differing(outcome);
    if (differing != 0 && speaks)
        fprintf(stderr, "%s: rank %u has other options than rank 0 (only --threads may differ)\n", NAME, differing);
    return differing == 0;
}

// A wrong command line, once the team has agreed on it: the lead says
// what is wrong with its own whatever the others had.
int bad_command_line(const std::string& problem) {
    team_of_run->first_differing("wrong: " + problem);
    return tell_bad_command_line(problem);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

unsigned processors_available() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

uint16_t core_decoder(uint16_t received) { return DECODEBYTE(received); }

unsigned terminal_columns() {
    struct winsize size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1u;
    return 79;
}

// The progress on standard error. On a terminal one line rewritten in
// place, at most five times a second, and a line that stays when a point
// ends; elsewhere one plain line when a point ends.
class ProgressLine : public lab::Progress {
public:
    ProgressLine(bool quiet, const lab::Budget& budget, unsigned points)
        : quiet_(quiet), terminal_(!quiet && isatty(STDERR_FILENO)), budget_(budget), points_(points) {}
    void start(unsigned number, const std::string& label, unsigned decoders) {
        number_ = number;
        label_ = label;
        decoders_ = decoders;
        shown_seconds_ = -1;
    }
    void block_merged(const lab::PointCounts& counts, double seconds, unsigned) override {
        if (!terminal_ || seconds - shown_seconds_ < 0.2) return;
        shown_seconds_ = seconds;
        const lab::ProgressFigures figures =
            lab::progress_figures(number_, points_, label_, counts, decoders_, budget_, seconds);
        fprintf(stderr, "\r%s\033[K", lab::progress_text(figures, terminal_columns()).c_str());
    }
    void end(const lab::PointResult& result) {
        if (quiet_) return;
        const char* censored = result.stop == lab::StopReason::FRAME_CAP  ? ", censored at the frame cap"
                               : result.stop == lab::StopReason::TIME_CAP ? ", censored at the time cap"
                                                                          : "";
        fprintf(stderr, "%s%s: point %u of %u, %s: %s %s in %.2f s%s\n", terminal_ ? "\r\033[K" : "", NAME,
                number_, points_, label_.c_str(), lab::grouped(result.counts.frames).c_str(),
                lab::plural(result.counts.frames, "frame", "frames"), result.seconds, censored);
    }

private:
    bool quiet_, terminal_;
    lab::Budget budget_;
    unsigned points_, number_ = 0, decoders_ = 0;
    std::string label_;
    double shown_seconds_ = -1;
};

}  // namespace

int run(lab::Team& team, int argc, char** argv) {
    speaks = team.leads();
    team_of_run = &team;
    std::vector<lab::Point> points;
    bool exact_only = false, check = false, quiet = false;
    std::string tsv_path, svg_path;
    lab::Budget budget;
    uint64_t seed = 1, threads = processors_available();
    double confidence = 0.99;
    lab::Method method = lab::Method::MONTE_CARLO;

    for (int k = 1; k < argc; ++k) {
        // An option's value as --name VALUE or --name=VALUE.
        std::string option = argv[k], attached;
        const size_t equals = option.find('=');
        const bool value_attached = option.compare(0, 2, "--") == 0 && equals != std::string::npos && equals > 2;
        if (value_attached) {
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        auto value = [&](std::string& text) {
            if (value_attached) {
                text = attached;
                return true;
            }
            if (k + 1 >= argc) return false;
            text = argv[++k];
            return true;
        };
        const bool takes_no_value = option == "--help" || option == "--version" || option == "--exact" ||
                                    option == "--check" || option == "--quiet";
        if (value_attached && takes_no_value) return bad_command_line(option + " takes no value");
        std::string text;
        if (option == "--help" || option == "-h") {
            if (!command_line_agreed("help")) return STATUS_BAD_COMMAND_LINE;
            if (!speaks) return 0;
            fputs(lab::Team::usage_head(), stdout);
            fputs(USAGE, stdout);
            return fflush(stdout) == 0 && !ferror(stdout) ? 0 : STATUS_FAILED;
        } else if (option == "--version" || option == "-V") {
            if (!command_line_agreed("version")) return STATUS_BAD_COMMAND_LINE;
            if (!speaks) return 0;
            printf("%s (ecc16) %s\n", NAME, ECC16_VERSION);
            return fflush(stdout) == 0 && !ferror(stdout) ? 0 : STATUS_FAILED;
        } else if (option == "--exact") {
            exact_only = true;
        } else if (option == "--method") {
            if (!value(text) || (text != "mc" && text != "is"))
                return bad_command_line("--method needs mc (Monte Carlo) or is (importance sampling)" +
                                        (text.empty() ? std::string() : ", not '" + text + "'"));
            method = text == "mc" ? lab::Method::MONTE_CARLO : lab::Method::IMPORTANCE_SAMPLING;
        } else if (option == "--check") {
            check = true;
        } else if (option == "--quiet") {
            quiet = true;
        } else if (option == "--bsc") {
            if (!value(text)) return bad_command_line("--bsc needs a list of flip probabilities");
            for (const std::string& item : split(text, ',')) {
                double p;
                if (!lab::parse_decimal(item, p) || p < 0 || p > 1)
                    return bad_command_line("--bsc: '" + item + "' is not a probability from 0 to 1");
                points.push_back(lab::bsc_point(p));
            }
        } else if (option == "--awgn") {
            if (!value(text)) return bad_command_line("--awgn needs a range FROM:TO[:STEP] or a list of Eb/N0 in dB");
            std::vector<std::string> parts = split(text, ':');
            std::vector<double> numbers;
            for (const std::string& part : parts.size() > 1 ? parts : split(text, ',')) {
                double number;
                if (!lab::parse_decimal(part, number) || number < -50 || number > 50)
                    return bad_command_line("--awgn: '" + part + "' is not an Eb/N0 in dB from -50 to 50");
                numbers.push_back(number);
            }
            if (parts.size() > 3) return bad_command_line("--awgn: a range is FROM:TO or FROM:TO:STEP");
            if (parts.size() > 1) {
                lab::RangeText range{numbers[0], numbers[1], parts.size() == 3 ? numbers[2] : 1.0, 0};
                const int from_places = lab::decimal_places(parts[0]);
                const int step_places = parts.size() == 3 ? lab::decimal_places(parts[2]) : 0;
                range.places = from_places < 0 || step_places < 0 ? -1 : std::max(from_places, step_places);
                std::vector<double> range_values;
                switch (lab::range_points(range, MOST_POINTS, range_values)) {
                    case lab::RangeProblem::NONE: break;
                    case lab::RangeProblem::EMPTY:
                        return bad_command_line("--awgn: the range " + text + " holds no point");
                    case lab::RangeProblem::DOES_NOT_ADVANCE:
                        return bad_command_line("--awgn: the step " + lab::shortest_decimal(range.step) +
                                                " does not advance from " + lab::shortest_decimal(range.from) +
                                                " (it is below the spacing of doubles there)");
                    case lab::RangeProblem::TOO_MANY:
                        return bad_command_line("--awgn: the range " + text + " has over " +
                                                std::to_string(MOST_POINTS) + " points");
                }
                for (double ebn0_db : range_values) points.push_back(lab::awgn_point(ebn0_db));
            } else {
                for (double number : numbers) points.push_back(lab::awgn_point(number));
            }
        } else if (option == "--tsv" || option == "--svg") {
            if (!value(text) || text.empty()) return bad_command_line(option + " needs a file name");
            (option == "--tsv" ? tsv_path : svg_path) = text;
        } else if (option == "--max-fe" || option == "--max-frames" || option == "--seed" || option == "--threads") {
            uint64_t number;
            if (!value(text) || !lab::parse_whole_number(text, number))
                return bad_command_line(option + " needs a whole number from 0 up" + (text.empty() ? "" : ", not '" + text + "'"));
            if (option == "--seed") {
                seed = number;
            } else if (number == 0) {
                return bad_command_line(option + " must be at least 1");
            } else if (option == "--max-fe") {
                budget.max_word_errors = number;
            } else if (option == "--max-frames") {
                budget.max_frames = number;
            } else {
                if (number > 1024) return bad_command_line("--threads: at most 1024");
                threads = number;
            }
        } else if (option == "--max-seconds") {
            if (!value(text) || !lab::parse_decimal(text, budget.max_seconds) || budget.max_seconds <= 0)
                return bad_command_line("--max-seconds needs a number of seconds above 0" +
                                        (text.empty() ? std::string() : ", not '" + text + "'"));
        } else if (option == "--confidence") {
            if (!value(text) || !lab::parse_decimal(text, confidence) || confidence <= 0 || confidence >= 1)
                return bad_command_line("--confidence needs a number between 0 and 1" +
                                        (text.empty() ? std::string() : ", not '" + text + "'"));
        } else if (option == "--") {
            if (k + 1 < argc)
                return bad_command_line(std::string("unexpected argument '") + argv[k + 1] +
                                        "' (" + NAME + " takes options only)");
        } else if (option.size() > 1 && option[0] == '-') {
            return bad_command_line("unknown option '" + option + "'");
        } else {
            return bad_command_line("unexpected argument '" + option + "' (" + NAME + " takes options only)");
        }
    }
    if (points.size() > MOST_POINTS) return bad_command_line("at most " + std::to_string(MOST_POINTS) + " points");
    if (points.empty()) {
        for (int db = 0; db <= 10; ++db) points.push_back(lab::awgn_point(db));
    }
    {  // what the team must agree on to run: every option but --threads
        std::string options = "run";
        char number[64];
        auto add = [&](const char* format, auto value) {
            snprintf(number, sizeof number, format, value);
            options += std::string(" ") + number;
        };
        for (const lab::Point& point : points)
            add(point.kind == lab::ChannelKind::AWGN ? "awgn %a" : "bsc %a",
                point.kind == lab::ChannelKind::AWGN ? point.ebn0_db : point.coded_flip);
        add("method %d", static_cast<int>(method));
        add("seed %llu", static_cast<unsigned long long>(seed));
        add("max-fe %llu", static_cast<unsigned long long>(budget.max_word_errors));
        add("max-frames %llu", static_cast<unsigned long long>(budget.max_frames));
        add("max-seconds %a", budget.max_seconds);
        add("confidence %a", confidence);
        add("exact %d", static_cast<int>(exact_only));
        add("check %d", static_cast<int>(check));
        add("quiet %d", static_cast<int>(quiet));
        if (!command_line_agreed(options + "\ntsv " + tsv_path + "\nsvg " + svg_path)) return STATUS_BAD_COMMAND_LINE;
    }

    // What may differ between the processes of a team (their files, their
    // machines) is settled before the first point, every one told the worst.
    whole_output::PendingOutputs outputs;
    size_t tsv_output = 0, svg_output = 0;
    bool report_wanted = speaks;
    static lab::CodeTables tables;
    static lab::ExactTables exact;
    static std::unique_ptr<const lab::LabCode> lab_code;
    const int setup_status = [&] {
        // A system short of threads or of memory for their stacks runs the
        // points on the threads it can start (every process of a team says so).
        if (!exact_only && threads > 1) {
            const unsigned started = lab::startable_threads(static_cast<unsigned>(threads));
            if (started == 0) {
                fprintf(stderr, "%s: cannot start any of the %llu threads asked for (--threads 1 needs none)\n", NAME,
                        static_cast<unsigned long long>(threads));
                return STATUS_FAILED;
            }
            if (started < threads)
                fprintf(stderr, "%s: started %u of %llu threads; running on %u\n", NAME, started,
                        static_cast<unsigned long long>(threads), started);
            threads = started;
        }
        if (speaks) {
            // Two outputs that are one file would keep only the last; one
            // that is the file of the report or of the messages, one of them.
            std::vector<whole_output::NamedOutput> named;
            if (!tsv_path.empty()) named.push_back({"--tsv", tsv_path});
            if (!svg_path.empty()) named.push_back({"--svg", svg_path});
            const std::string clash = whole_output::clash_among(named);
            if (!clash.empty()) return tell_bad_command_line(clash);
            // An output on standard output takes the report's place.
            report_wanted = (tsv_path.empty() || !whole_output::written_through_standard_output(tsv_path)) &&
                            (svg_path.empty() || !whole_output::written_through_standard_output(svg_path));
            // The outputs are made ready first, so that a run is not spent on
            // a file that cannot be written; while they are pending, a signal
            // that ends the run removes their temporary files.
            try {
                if (!tsv_path.empty()) tsv_output = outputs.open(tsv_path);
                if (!svg_path.empty()) svg_output = outputs.open(svg_path);
            } catch (const whole_output::Error& error) {
                fprintf(stderr, "%s: %s\n", NAME, shown_text(error.what()).c_str());
                return STATUS_FAILED;
            }
        }
        lab::build_code_tables(tables);
        int32_t disagreement = lab::first_disagreement(tables, core_decoder);
        if (disagreement >= 0) {
            if (speaks)
                fprintf(stderr, "%s: the fast decoder differs from DECODEBYTE on the word %04Xh; not run\n", NAME,
                        static_cast<unsigned>(disagreement));
            return STATUS_FAILED;
        }
        lab_code = std::make_unique<const lab::LabCode>(tables);
        lab::enumerate_exact(lab_code->tables, lab_code->decoders, exact);
        exact.same_for_every_codeword = true;  // for every decoder of the codeword's hard decisions
        for (unsigned d = 0; d < lab::DECODER_COUNT; ++d)
            if (lab::has_exact(d) && !lab::DECODERS[d].bare)
                exact.same_for_every_codeword &=
                    lab::outcome_same_for_every_codeword(lab_code->tables, lab_code->decoders[d]);
        if (!exact.same_for_every_codeword) {
            if (speaks) fprintf(stderr, "%s: a decoder's outcome depends on the codeword sent; not run\n", NAME);
            return STATUS_FAILED;
        }
        return 0;
    }();
    uint64_t all_threads = threads;
    const int agreed_status = team.agree(setup_status, static_cast<unsigned>(threads), all_threads);
    if (agreed_status != 0) return agreed_status;
    const lab::LabCode& code = *lab_code;
    if (!speaks) {  // another process of the team: its share of each point's blocks, nothing more
        if (exact_only) return 0;
        for (size_t k = 0; k < points.size(); ++k) {
            const lab::PointPlan plan =
                lab::point_plan(lab::channel_of(points[k]), method, seed, lab::point_key(points[k]));
            team.run_point(static_cast<uint32_t>(k), code, plan, budget, static_cast<unsigned>(threads), nullptr);
        }
        return 0;
    }
    const lab::MaximumLikelihoodBounds bounds(code.tables);

    std::vector<lab::PointFigures> figures;
    std::vector<lab::Row> rows;
    bool any_awgn = false, any_bsc = false;
    for (const lab::Point& point : points) {
        figures.push_back(lab::point_figures(point, code.tables, exact, bounds));
        for (const lab::Row& row : lab::figure_rows(figures.back())) rows.push_back(row);
        any_awgn |= point.kind == lab::ChannelKind::AWGN;
        any_bsc |= point.kind == lab::ChannelKind::BSC;
    }
    const lab::ShannonLimits limits = lab::shannon_limits(lab::CODE_RATE);

    std::string report;
    char line[512];
    snprintf(line, sizeof line,
             "%s: the (16,8,%u) code of pattern byte %02Xh; the fast decoder equals DECODEBYTE on all\n"
             "65,536 words.\n",
             NAME, CHECKHAMMINGDIST(tables.pattern_byte), tables.pattern_byte);
    report += line;
    if (any_awgn) {
        snprintf(line, sizeof line,
                 "BPSK over AWGN at rate 1/2 has its Shannon limit at Eb/N0 = %.3f dB with binary input (0 dB with\n"
                 "any input, %.3f dB with hard decisions): below it no code of rate 1/2 makes errors rare.\n",
                 limits.soft_db, limits.hard_db);
        report += line;
    }
    if (any_bsc) {
        snprintf(line, sizeof line,
                 "The binary symmetric channel has capacity 1 - h(p) = 1/2 at p = %.4f: beyond it no code of rate\n"
                 "1/2 makes errors rare.\n",
                 limits.bsc_flip);
        report += line;
    }
    report += "\n";
    unsigned outside = 0, intervals = 0;
    if (exact_only) {
        report += lab::exact_report(exact, figures);
    } else {
        for (const lab::Point& point : points) intervals += lab::checked_intervals_at(point.kind);
        const double interval_alpha = lab::per_interval_alpha(1.0 - confidence, intervals);
        const std::string processes =
            team.processes() > 1 ? " in " + std::to_string(team.processes()) + " processes" : std::string();
        snprintf(line, sizeof line,
                 "Seed %llu, %llu %s%s, %s; each point runs until every decoder has %llu %s (at most %s %s or "
                 "%s s).",
                 static_cast<unsigned long long>(seed), static_cast<unsigned long long>(all_threads),
                 lab::plural(all_threads, "thread", "threads"), processes.c_str(),
                 method == lab::Method::MONTE_CARLO ? "Monte Carlo" : "importance sampling",
                 static_cast<unsigned long long>(budget.max_word_errors),
                 lab::plural(budget.max_word_errors, "word error", "word errors"),
                 lab::grouped(budget.max_frames).c_str(), lab::plural(budget.max_frames, "frame", "frames"),
                 lab::shortest_decimal(budget.max_seconds).c_str());
        report += lab::wrapped(line, 100) + "\n";
        // A request whose caps allow more than a few minutes says so first.
        const double most_seconds = budget.max_seconds * static_cast<double>(points.size());
        if (!quiet && most_seconds > LONG_REQUEST_SECONDS)
            fprintf(stderr, "%s: %zu %s of up to %s s%s: this run may take up to %s (--max-seconds)\n", NAME,
                    points.size(), lab::plural(points.size(), "point", "points"),
                    lab::shortest_decimal(budget.max_seconds).c_str(), points.size() == 1 ? "" : " each",
                    lab::duration_text(most_seconds).c_str());
        ProgressLine progress(quiet, budget, static_cast<unsigned>(points.size()));
        std::vector<lab::Row> measured;
        for (size_t k = 0; k < points.size(); ++k) {
            const lab::Point& point = points[k];
            const lab::PointPlan plan = lab::point_plan(lab::channel_of(point), method, seed, lab::point_key(point));
            progress.start(static_cast<unsigned>(k + 1), lab::point_label(point), plan.decoders);
            lab::PointResult result =
                team.run_point(static_cast<uint32_t>(k), code, plan, budget, static_cast<unsigned>(threads), &progress);
            progress.end(result);
            for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
                if (!lab::measures(plan.decoders, d)) continue;
                lab::Row row = lab::measured_row(figures[k], d, method, result, interval_alpha);
                outside += static_cast<unsigned>(row.outside.size());
                measured.push_back(row);
            }
        }
        report += "\n" + lab::text_table(measured, figures, confidence, intervals);
        rows.insert(rows.end(), measured.begin(), measured.end());
    }

    // The files first, so that a reader of the report who leaves early
    // (a closed pipe) costs no file; every output is written in full
    // before any takes its name.
    try {
        if (!tsv_path.empty()) outputs.write(tsv_output, lab::tsv_table(rows));
        if (!svg_path.empty())
            outputs.write(svg_output, lab::svg_document(lab::error_rate_panels(rows, exact, bounds, confidence,
                                                                               limits)));
        outputs.commit();
    } catch (const whole_output::Error& error) {
        fprintf(stderr, "%s: %s\n", NAME, shown_text(error.what()).c_str());
        return STATUS_FAILED;
    }
    if (report_wanted) {
        fputs(report.c_str(), stdout);
        if (fflush(stdout) != 0 || ferror(stdout)) {
            fprintf(stderr, "%s: cannot write the standard output: %s\n", NAME, strerror(errno));
            return STATUS_FAILED;
        }
    }
    if (check && outside > 0) {
        fprintf(stderr, "%s: %u of the %u %s checked %s\n", NAME, outside, intervals,
                lab::plural(intervals, "interval", "intervals"),
                lab::plural(outside, "misses its exact value or bounds", "miss their exact value or bounds"));
        return STATUS_FAILED;
    }
    return 0;
}

int main(int argc, char** argv) {
    lab::Team team(argc, argv);
    try {
        return run(team, argc, argv);
    } catch (const lab::SharingError& error) {
        fprintf(stderr, "%s: %s; the run is ended\n", NAME, error.what());
        team.abort(STATUS_FAILED);
    } catch (const std::bad_alloc&) {  // a memory limit (ulimit -v) reached after the threads started
        fprintf(stderr, "%s: not enough memory for this run; the run is ended\n", NAME);
        team.abort(STATUS_FAILED);
    }
}
