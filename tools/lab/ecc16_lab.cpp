// ecc16-lab: how well the demonstration's code, or any small linear code
// beside it, corrects. Exact figures (every error pattern through the
// core's own decoder, or the code's syndrome decoders), bounds and limits,
// and measurements by Monte Carlo or importance sampling over a binary
// symmetric channel and over BPSK with AWGN, with hard and soft decoders,
// each measured rate beside its reference with an interval and a verdict.
// This file is the launcher: the command line (read by lab_options.cpp)
// agreed on by the team, the set-up, the points measured and the outputs
// written, each a function; the rules are in the other files. The same
// file makes ecc16-lab-mpi: only the team it is linked with differs
// (team.h).
#include <errno.h>
#include <math.h>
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
#include "comparison_plot.h"
#include "decoders.h"
#include "exact.h"
#include "lab_options.h"
#include "number_text.h"
#include "platform/linux/shown_text.h"
#include "progress.h"
#include "report.h"
#include "simulate.h"
#include "svg_plot.h"
#include "team.h"
#include "whole_output.h"

namespace {

constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;
// A run whose time caps add up to more than this is announced before it starts: at 5 s a point, 36
// points make 180 s and pass silently, 37 make 185 s and do not.
constexpr double LONG_REQUEST_SECONDS = 180;

// After the team's first lines.
const char USAGE[] =
    "How often the ecc16 code, the (16,8,5) code (8 data bits, 8 parity bits, minimum distance 5),\n"
    "fails, or any small linear code beside it: exact figures from every error pattern through the\n"
    "program's own decoder, bounds and limits, and measured rates beside them, each with its interval.\n"
    "\n"
    "Codes (without --code, the program's):\n"
    "  --code NAME            a code by name (--code list shows them with their n, k and d)\n"
    "  --code ROWS            a code by its generator rows in hexadecimal, comma-separated (bit i of\n"
    "                         a row is position i of the word): n 2 to 24, k 1 to 12, rows independent\n"
    "  --length N             the length n of ROWS where the widest row does not show it\n"
    "  --code A,B,...         several codes, each in turn, when every piece is a name (else ROWS)\n"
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
    "the code bits carry half the energy of a bare bit (rate 1/2): sigma^2 = 1 / (2 R Eb/N0). Another\n"
    "code sends k random data bits, its decoders by the same rules (t = (d - 1) / 2), at its rate.\n"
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
bool is_lead = true;
lab::Team* team_of_run;

int tell_bad_command_line(const std::string& problem) {
    if (is_lead)
        fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", NAME, shown_text(problem).c_str(), NAME);
    return STATUS_BAD_COMMAND_LINE;
}

// Every process of a team comes here once, before anything else, with
// what it made of the command line: the same outcome and, to run, the same
// options but --threads (each process's own). False when one differs: the
// lead has said which, and every process ends with status 2.
bool command_line_agreed(const std::string& outcome) {
    const unsigned differing = team_of_run->first_differing(outcome);
    if (differing != 0 && is_lead)
        fprintf(stderr, "%s: rank %u has other options than rank 0 (only --threads may differ)\n", NAME, differing);
    return differing == 0;
}

// A wrong command line, once the team has agreed on it: the lead says
// what is wrong with its own whatever the others had.
int bad_command_line(const std::string& problem) {
    team_of_run->first_differing("wrong: " + problem);
    return tell_bad_command_line(problem);
}

// The affinity mask comes first because a process may be confined to fewer processors than are
// online. If it cannot be read, the online count serves, and 1 if that is unknown too, so the
// default thread count does not drop to 0.
unsigned processors_available() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

// Gives the core's decoder the plain function form that first_disagreement is handed in run().
uint16_t core_decoder(uint16_t received) { return DECODEBYTE(received); }

// One column less than the terminal has, so that the cursor does not wrap and "\r" still returns
// to the start of the same line. A reported width of 0 or 1 counts as unknown and gives 79, one
// less than the usual 80.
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

// Until the run: the command line read and agreed by the team.
constexpr int GO_ON = -1;

int print_and_flush(const std::string& text) {
    fputs(text.c_str(), stdout);
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : STATUS_FAILED;
}

// GO_ON to run with these options, else the status to end with.
int read_command_line(int argc, char** argv, unsigned cores, lab::LabOptions& options) {
    options = lab::read_lab_options(argc, argv, NAME, cores);
    switch (options.action) {
        case lab::LabOptions::SHOW_HELP:
            if (!command_line_agreed("help")) return STATUS_BAD_COMMAND_LINE;
            return is_lead ? print_and_flush(std::string(lab::Team::usage_head()) + USAGE) : 0;
        case lab::LabOptions::SHOW_VERSION:
            if (!command_line_agreed("version")) return STATUS_BAD_COMMAND_LINE;
            return is_lead ? print_and_flush(std::string(NAME) + " (ecc16) " + ECC16_VERSION + "\n") : 0;
        case lab::LabOptions::SHOW_CODE_LIST:
            if (!command_line_agreed("code list")) return STATUS_BAD_COMMAND_LINE;
            return is_lead ? print_and_flush(codes::code_list_text()) : 0;
        case lab::LabOptions::BAD_COMMAND_LINE: return bad_command_line(options.problem);
        case lab::LabOptions::RUN: break;
    }
    return command_line_agreed(lab::options_to_agree(options)) ? GO_ON : STATUS_BAD_COMMAND_LINE;
}

// The lead's outputs, made ready before the first point.
struct Outputs {
    whole_output::PendingOutputs pending;
    size_t tsv = 0, svg = 0;
    bool report_wanted = false;  // not when an output is standard output
};

// Each code's tables and figures, the same in every process of a team,
// in the order of --code.
struct CodeRun {
    std::unique_ptr<const lab::LabCode> code;
    lab::ExactTables exact;
    std::unique_ptr<const lab::LinearCodeBounds> bounds;
};
std::vector<CodeRun> code_runs;

// A system short of threads or of memory for their stacks runs the points
// on the threads it can start (every process of a team says so).
int start_threads(lab::LabOptions& options) {
    if (options.exact_only || options.threads <= 1) return 0;
    const unsigned started = lab::startable_threads(static_cast<unsigned>(options.threads));
    if (started == 0) {
        fprintf(stderr, "%s: cannot start any of the %llu threads asked for (--threads 1 needs none)\n", NAME,
                static_cast<unsigned long long>(options.threads));
        return STATUS_FAILED;
    }
    if (started < options.threads)
        fprintf(stderr, "%s: started %u of %llu threads; running on %u\n", NAME, started,
                static_cast<unsigned long long>(options.threads), started);
    options.threads = started;
    return 0;
}

int open_outputs(const lab::LabOptions& options, Outputs& outputs) {
    // Two outputs that are one file would keep only the last; one that is
    // the file of the report or of the messages, one of them.
    std::vector<whole_output::NamedOutput> named;
    if (!options.tsv_path.empty()) named.push_back({"--tsv", options.tsv_path});
    if (!options.svg_path.empty()) named.push_back({"--svg", options.svg_path});
    const std::string clash = whole_output::clash_among(named);
    if (!clash.empty()) return tell_bad_command_line(clash);
    // An output on standard output takes the report's place.
    outputs.report_wanted =
        (options.tsv_path.empty() || !whole_output::written_through_standard_output(options.tsv_path)) &&
        (options.svg_path.empty() || !whole_output::written_through_standard_output(options.svg_path));
    // The outputs are made ready first, so that a run is not spent on a
    // file that cannot be written; while they are pending, a signal that
    // ends the run removes their temporary files.
    try {
        if (!options.tsv_path.empty()) outputs.tsv = outputs.pending.open(options.tsv_path);
        if (!options.svg_path.empty()) outputs.svg = outputs.pending.open(options.svg_path);
    } catch (const whole_output::Error& error) {
        fprintf(stderr, "%s: %s\n", NAME, shown_text(error.what()).c_str());
        return STATUS_FAILED;
    }
    return 0;
}

// A code's tables and exact figures; for the program's code its fast
// decoder checked against the core's first.
int build_code(const codes::LinearCode& given, unsigned threads) {
    CodeRun run;
    run.code = std::make_unique<const lab::LabCode>(given);
    const lab::LabCode& code = *run.code;
    if (code.program()) {
        const int32_t disagreement = lab::first_disagreement(code.tables, core_decoder);
        if (disagreement >= 0) {
            if (is_lead)
                fprintf(stderr, "%s: the fast decoder differs from DECODEBYTE on the word %04Xh; not run\n", NAME,
                        static_cast<unsigned>(disagreement));
            return STATUS_FAILED;
        }
    }
    lab::enumerate_exact(code, code.decoders, run.exact);
    run.exact.same_for_every_codeword = true;  // for every decoder of the codeword's hard decisions
    for (unsigned d = 0; d < lab::DECODER_COUNT; ++d)
        if (lab::has_exact(d) && !lab::DECODERS[d].bare)
            run.exact.same_for_every_codeword &= lab::outcome_same_for_every_codeword(code, code.decoders[d], threads);
    if (!run.exact.same_for_every_codeword) {
        if (is_lead)
            fprintf(stderr, "%s: a decoder's outcome on the code %s depends on the codeword sent; not run\n", NAME,
                    shown_text(code.name()).c_str());
        return STATUS_FAILED;
    }
    run.bounds = std::make_unique<const lab::LinearCodeBounds>(code.linear);
    code_runs.push_back(std::move(run));
    return 0;
}

// What may differ between the processes of a team (their files, their
// machines) is settled before the first point.
int set_up(lab::LabOptions& options, Outputs& outputs) {
    if (const int status = start_threads(options)) return status;
    if (is_lead)
        if (const int status = open_outputs(options, outputs)) return status;
    for (const codes::LinearCode& code : options.codes)
        if (const int status = build_code(code, static_cast<unsigned>(options.threads))) return status;
    return 0;
}

// A point's plan for a code, alike in every process.
lab::PointPlan plan_of(const lab::LabCode& code, const lab::LabOptions& options, const lab::Point& point) {
    return lab::point_plan(code, lab::channel_of(point, code.linear.rate()), options.method, options.seed,
                           lab::point_key(point));
}

// Another process of the team: its share of each point's blocks, code
// by code, nothing more.
int follow_points(lab::Team& team, const lab::LabOptions& options) {
    if (options.exact_only) return 0;
    uint32_t number = 0;
    for (const CodeRun& run : code_runs)
        for (const lab::Point& point : options.points)
            team.run_point(number++, *run.code, plan_of(*run.code, options, point), options.budget,
                           static_cast<unsigned>(options.threads), nullptr);
    return 0;
}

// The threads of a run: every process's added up, and the cores they have
// to themselves (a process's threads beyond its cores share them).
struct Threads {
    uint64_t all = 0, on_own_cores = 0;
};

// The lead's run: by code, the reference figures of each point and its
// rows; the report's text; the intervals checked, over every code.
struct LeadRun {
    std::vector<std::vector<lab::PointFigures>> figures;  // by code, then point
    std::vector<std::vector<lab::Row>> rows;              // by code: its figures' rows, then its measured ones
    std::string report;
    unsigned outside = 0, intervals = 0;
};

// A decimal with at most `places` places, its trailing zeros dropped ("0", "0.241").
std::string trimmed_decimal(double value, int places) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", places, value);
    std::string shown = text;
    while (shown.find('.') != std::string::npos && (shown.back() == '0' || shown.back() == '.')) {
        const bool point = shown.back() == '.';
        shown.pop_back();
        if (point) break;
    }
    return shown == "-0" ? "0" : shown;
}

// What the code is, and the limits of its rate over the channels of the points.
std::string code_lines(const lab::LabCode& code, const lab::ShannonLimits& limits, bool any_awgn, bool any_bsc) {
    char line[512];
    std::string text;
    if (code.program()) {
        snprintf(line, sizeof line,
                 "%s: the (16,8,%u) code of pattern byte %02Xh; the fast decoder equals DECODEBYTE on all\n"
                 "65,536 words.\n",
                 NAME, CHECKHAMMINGDIST(code.tables.pattern_byte), code.tables.pattern_byte);
        text += line;
    } else {
        const unsigned t = code.linear.corrects();
        text += lab::wrapped(std::string(NAME) + ": " + shown_text(lab::code_title(code)) +
                                 (t == 0 ? ", which corrects no error (t = 0)."
                                         : ", which corrects up to t = " + std::to_string(t) +
                                               (t == 1 ? " error." : " errors.")),
                             100) +
                "\n";
    }
    const std::string rate = lab::rate_text(code);
    const double r = code.linear.rate();
    if (any_awgn) {
        // With any input: Eb/N0 = (2^(2R) - 1) / (2R).
        const std::string any_input = trimmed_decimal(10 * log10((exp2(2 * r) - 1) / (2 * r)), 3);
        snprintf(line, sizeof line,
                 "BPSK over AWGN at rate %s has its Shannon limit at Eb/N0 = %.3f dB with binary input (%s dB with "
                 "any input, %.3f dB with hard decisions): below it no code of rate %s makes errors rare.",
                 rate.c_str(), limits.soft_db, any_input.c_str(), limits.hard_db, rate.c_str());
        text += lab::wrapped(line, 100) + "\n";
    }
    if (any_bsc) {
        snprintf(line, sizeof line,
                 "The binary symmetric channel has capacity 1 - h(p) = %s at p = %.4f: beyond it no code of rate %s "
                 "makes errors rare.",
                 rate.c_str(), limits.bsc_flip, rate.c_str());
        text += lab::wrapped(line, 100) + "\n";
    }
    return text;
}

void add_reference_figures(const lab::LabOptions& options, LeadRun& lead) {
    for (const CodeRun& run : code_runs) {
        lead.figures.emplace_back();
        lead.rows.emplace_back();
        for (const lab::Point& point : options.points) {
            lead.figures.back().push_back(lab::point_figures(point, *run.code, run.exact, *run.bounds));
            for (const lab::Row& row : lab::figure_rows(lead.figures.back().back())) lead.rows.back().push_back(row);
        }
    }
}

// A code's part of the report: what it is, then its exact figures or its
// measured table.
std::string code_heading(const CodeRun& run, const lab::LabOptions& options) {
    bool any_awgn = false, any_bsc = false;
    for (const lab::Point& point : options.points) {
        any_awgn |= point.kind == lab::ChannelKind::AWGN;
        any_bsc |= point.kind == lab::ChannelKind::BSC;
    }
    return code_lines(*run.code, run.bounds->limits(), any_awgn, any_bsc) + "\n";
}

// "Seed 1, 8 threads, Monte Carlo; each point runs until ...", and a
// warning first on standard error when the caps allow a long run.
void announce_measurement(const lab::Team& team, const lab::LabOptions& options, const Threads& threads,
                          LeadRun& lead) {
    std::string processes =
        team.processes() > 1 ? " in " + std::to_string(team.processes()) + " processes" : std::string();
    if (threads.all > threads.on_own_cores)  // "8 threads on 1 core"
        processes = " on " + std::to_string(threads.on_own_cores) + (threads.on_own_cores == 1 ? " core" : " cores") +
                    processes;
    const lab::Budget& budget = options.budget;
    char line[512];
    snprintf(line, sizeof line,
             "Seed %llu, %llu %s%s, %s; each point runs until every decoder has %llu %s (at most %s %s or "
             "%s s).",
             static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(threads.all),
             lab::plural(threads.all, "thread", "threads"), processes.c_str(),
             options.method == lab::Method::MONTE_CARLO ? "Monte Carlo" : "importance sampling",
             static_cast<unsigned long long>(budget.max_word_errors),
             lab::plural(budget.max_word_errors, "word error", "word errors"), lab::grouped(budget.max_frames).c_str(),
             lab::plural(budget.max_frames, "frame", "frames"), lab::shortest_decimal(budget.max_seconds).c_str());
    lead.report += lab::wrapped(line, 100) + "\n";
    // A request whose caps allow more than a few minutes says so first.
    const size_t points = options.points.size() * code_runs.size();
    const double most_seconds = budget.max_seconds * static_cast<double>(points);
    if (!options.quiet && most_seconds > LONG_REQUEST_SECONDS)
        fprintf(stderr, "%s: %zu %s of up to %s s%s: this run may take up to %s (--max-seconds)\n", NAME, points,
                lab::plural(points, "point", "points"), lab::shortest_decimal(budget.max_seconds).c_str(),
                points == 1 ? "" : " each", lab::duration_text(most_seconds).c_str());
}

// Every point of every code measured, each decoder's row checked against
// its reference; the report's part of each code in turn.
void measure_points(lab::Team& team, const lab::LabOptions& options, const Threads& threads, LeadRun& lead) {
    for (const lab::Point& point : options.points)
        lead.intervals += static_cast<unsigned>(code_runs.size()) * lab::checked_intervals_at(point.kind);
    const double interval_alpha = lab::per_interval_alpha(1.0 - options.confidence, lead.intervals);
    const size_t points = options.points.size();
    ProgressLine progress(options.quiet, options.budget, static_cast<unsigned>(points * code_runs.size()));
    uint32_t number = 0;
    for (size_t c = 0; c < code_runs.size(); ++c) {
        const lab::LabCode& code = *code_runs[c].code;
        lead.report += (c == 0 ? "" : "\n") + code_heading(code_runs[c], options);
        if (c == 0) announce_measurement(team, options, threads, lead);
        std::vector<lab::Row> measured;
        for (size_t k = 0; k < points; ++k, ++number) {
            const lab::Point& point = options.points[k];
            const lab::PointPlan plan = plan_of(code, options, point);
            const std::string label = code_runs.size() > 1 ? shown_text(code.name()) + ", " + lab::point_label(point)
                                                           : lab::point_label(point);
            progress.start(number + 1, label, plan.decoders);
            lab::PointResult result = team.run_point(number, code, plan, options.budget,
                                                     static_cast<unsigned>(options.threads), &progress);
            progress.end(result);
            for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
                if (!lab::measures(plan.decoders, d)) continue;
                lab::Row row = lab::measured_row(lead.figures[c][k], d, options.method, result, interval_alpha);
                lead.outside += static_cast<unsigned>(row.outside.size());
                measured.push_back(row);
            }
        }
        lead.report += "\n" + lab::text_table(measured, lead.figures[c], options.confidence, lead.intervals);
        lead.rows[c].insert(lead.rows[c].end(), measured.begin(), measured.end());
    }
}

// The exact figures alone, code by code.
void report_exact(const lab::LabOptions& options, LeadRun& lead) {
    for (size_t c = 0; c < code_runs.size(); ++c)
        lead.report += (c == 0 ? "" : "\n") + code_heading(code_runs[c], options) +
                       lab::exact_report(*code_runs[c].code, code_runs[c].exact, lead.figures[c]);
}

// Several codes as the comparison takes them: each code's tables, exact
// outcomes, bounds and measured rows.
std::vector<lab::ComparedCode> compared_codes(const LeadRun& lead) {
    std::vector<lab::ComparedCode> compared;
    for (size_t c = 0; c < code_runs.size(); ++c) {
        const CodeRun& run = code_runs[c];
        compared.push_back({run.code->name(), &run.code->linear, run.exact.by_decoder[lab::PROGRAM].by_weight,
                            run.bounds.get(), lab::compared_points(lead.rows[c])});
    }
    return compared;
}

// The points asked for, by channel, for the comparison's axes.
lab::ComparedSpan compared_span(const lab::LabOptions& options) {
    lab::ComparedSpan span;
    for (const lab::Point& point : options.points)
        (point.kind == lab::ChannelKind::AWGN ? span.ebn0_db : span.flips)
            .push_back(point.kind == lab::ChannelKind::AWGN ? point.ebn0_db : point.coded_flip);
    return span;
}

// What several codes measured over AWGN gain at the bit error rate of
// comparison, after the last code's table.
void report_coding_gains(const lab::LabOptions& options, LeadRun& lead) {
    const lab::ComparedSpan span = compared_span(options);
    if (code_runs.size() < 2 || span.ebn0_db.empty()) return;
    lead.report += "\n" + lab::coding_gains_text(compared_codes(lead), lab::GAIN_BIT_ERROR_RATE);
}

// The plot: one code's panels, or the panels that compare several.
std::string svg_text(const lab::LabOptions& options, const LeadRun& lead) {
    const CodeRun& first = code_runs.front();
    if (code_runs.size() > 1)
        return lab::svg_document(
            lab::code_comparison_panels(compared_codes(lead), compared_span(options), options.confidence));
    return lab::svg_document(lab::error_rate_panels(*first.code, lead.rows.front(), first.exact, *first.bounds,
                                                    options.confidence, first.bounds->limits()));
}

// The files first, so that a reader of the report who leaves early (a
// closed pipe) costs no file; every output is written in full before any
// takes its name. Then the report, then the check's verdict.
int write_outputs(const lab::LabOptions& options, const LeadRun& lead, Outputs& outputs) {
    try {
        if (!options.tsv_path.empty()) {
            std::vector<lab::Row> rows;
            for (const std::vector<lab::Row>& code_rows : lead.rows)
                rows.insert(rows.end(), code_rows.begin(), code_rows.end());
            outputs.pending.write(outputs.tsv, lab::tsv_table(rows));
        }
        if (!options.svg_path.empty()) outputs.pending.write(outputs.svg, svg_text(options, lead));
        outputs.pending.commit();
    } catch (const whole_output::Error& error) {
        fprintf(stderr, "%s: %s\n", NAME, shown_text(error.what()).c_str());
        return STATUS_FAILED;
    }
    if (outputs.report_wanted) {
        fputs(lead.report.c_str(), stdout);
        if (fflush(stdout) != 0 || ferror(stdout)) {
            fprintf(stderr, "%s: cannot write the standard output: %s\n", NAME, strerror(errno));
            return STATUS_FAILED;
        }
    }
    if (options.check && lead.outside > 0) {
        fprintf(stderr, "%s: %u of the %u %s checked %s\n", NAME, lead.outside, lead.intervals,
                lab::plural(lead.intervals, "interval", "intervals"),
                lab::plural(lead.outside, "misses its exact value or bounds", "miss their exact value or bounds"));
        return STATUS_FAILED;
    }
    return 0;
}

}  // namespace

int run(lab::Team& team, int argc, char** argv) {
    is_lead = team.leads();
    team_of_run = &team;
    const unsigned cores = processors_available();
    lab::LabOptions options;
    const int read_status = read_command_line(argc, argv, cores, options);
    if (read_status != GO_ON) return read_status;

    Outputs outputs;
    outputs.report_wanted = is_lead;
    const int setup_status = set_up(options, outputs);
    // Every process told the worst of the set-ups.
    Threads threads;
    const int agreed_status = team.agree(setup_status, static_cast<unsigned>(options.threads), threads.all);
    team.agree(0, static_cast<unsigned>(std::min<uint64_t>(options.threads, cores)), threads.on_own_cores);
    if (agreed_status != 0) return agreed_status;
    if (!is_lead) return follow_points(team, options);

    LeadRun lead;
    add_reference_figures(options, lead);
    if (options.exact_only) report_exact(options, lead);
    else measure_points(team, options, threads, lead);
    report_coding_gains(options, lead);
    return write_outputs(options, lead, outputs);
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
