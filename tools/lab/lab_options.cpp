// The command line of ecc16-lab; see lab_options.h.
#include "lab_options.h"

#include <ctype.h>
#include <stdio.h>

#include <algorithm>

#include "number_text.h"

namespace lab {

namespace {

// Gives one piece more than there are separators, so empty text gives one empty piece and "1:2:"
// gives "1", "2" and "". Callers therefore get at least one element. At the last piece end is
// npos, and substr cuts the oversized count back to what is left.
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

// ", not 'TEXT'" after a refused value, nothing after a missing one.
std::string not_text(const std::string& text) { return text.empty() ? std::string() : ", not '" + text + "'"; }

// The reading of one command line: each option's value taken in turn,
// the first problem kept (false from each step that finds it).
class Reader {
public:
    Reader(int count, const char* const* arguments, const char* program_name, LabOptions& options)
        : count_(count), arguments_(arguments), program_name_(program_name), options_(options) {}

    // False once an action other than running is settled.
    bool option(int& k) {
        // k_ is the working position: value() moves it on when it takes the next argument, and it
        // is copied back to k at the end, so that the caller's ++k steps over the value as well.
        k_ = k;
        // An option's value as --name VALUE or --name=VALUE.
        std::string option = arguments_[k];
        const size_t equals = option.find('=');
        // Only a long option with at least one letter before the '=' is split: "--seed=7" is,
        // while "-h=1" and "--=x" stay whole and end as unknown options.
        attached_ = option.compare(0, 2, "--") == 0 && equals != std::string::npos && equals > 2;
        if (attached_) {
            // Cut at the first '=', so the value may hold others: "--tsv=a=b.tsv" names the file
            // a=b.tsv.
            attached_value_ = option.substr(equals + 1);
            option.resize(equals);
            // These options never call value(), so without this test an attached value would be
            // dropped unread and "--check=no" would turn the check on.
            if (option == "--help" || option == "--version" || option == "--exact" || option == "--check" ||
                option == "--quiet")
                return wrong(option + " takes no value");
        }
        // Stays true for the plain switches; the other branches pass on what their method returns.
        // A bare "--" is accepted only as the last argument, and a lone "-" or an empty argument
        // falls through to unexpected().
        bool going = true;
        if (option == "--help" || option == "-h") going = stop(LabOptions::SHOW_HELP);
        else if (option == "--version" || option == "-V") going = stop(LabOptions::SHOW_VERSION);
        else if (option == "--exact") options_.exact_only = true;
        else if (option == "--method") going = method();
        else if (option == "--code") going = code();
        else if (option == "--length") going = length();
        else if (option == "--check") options_.check = true;
        else if (option == "--quiet") options_.quiet = true;
        else if (option == "--bsc") going = bsc();
        else if (option == "--awgn") going = awgn();
        else if (option == "--tsv" || option == "--svg") going = file_name(option);
        else if (option == "--max-fe" || option == "--max-frames" || option == "--seed" || option == "--threads")
            going = whole_number(option);
        else if (option == "--max-seconds") going = max_seconds();
        else if (option == "--confidence") going = confidence();
        else if (option == "--") going = k_ + 1 >= count_ || unexpected(arguments_[k_ + 1]);
        else if (option.size() > 1 && option[0] == '-') going = wrong("unknown option '" + option + "'");
        else going = unexpected(option);
        k = k_;
        return going;
    }

    // Returns false like stop(), so that a method can record its problem and end the reading in
    // one return. Public because the limit on points is checked only after the reading is over.
    bool wrong(const std::string& problem) {
        options_.problem = problem;
        return stop(LabOptions::BAD_COMMAND_LINE);
    }

    // Once every option is read, --length known: the codes of --code.
    // "list" alone shows the names.
    bool settle_codes() {
        // length_ is still 0 unless --length was read, so a nonzero one here means it was given
        // without --code. The default is then the single code named "program".
        if (!code_given_) {
            if (length_ != 0) return wrong("--length is the length of the rows of --code, given without them");
            options_.codes.resize(1);
            codes::named_code("program", options_.codes[0]);
            return true;
        }
        if (code_text_ == "list") return stop(LabOptions::SHOW_CODE_LIST);
        std::vector<std::string> pieces = split(code_text_, ',');
        codes::LinearCode named;
        bool all_names = true;
        // Only finds out whether every piece is a known name; `named` is scratch, and the codes
        // themselves are built in the loop below.
        for (const std::string& piece : pieces) all_names &= codes::named_code(piece, named);
        // One piece that is not a name makes the commas part of a single code's rows, so the whole
        // text goes to code_from_text as one. A misspelt name in a list is thus reported as a
        // problem with the whole text.
        if (!all_names) pieces = {code_text_};
        for (const std::string& piece : pieces) {
            codes::LinearCode code;
            // length_ is passed as 0 when --length was not given. An empty string back means
            // success.
            const std::string problem = codes::code_from_text(piece, length_, code);
            if (!problem.empty()) return wrong("--code: " + problem);
            // Compares the names of the codes built, not the text typed, and looks only at codes
            // already accepted.
            for (const codes::LinearCode& earlier : options_.codes)
                if (earlier.name == code.name) return wrong("--code: " + code.name + " is given twice");
            options_.codes.push_back(code);
        }
        return true;
    }

private:
    // The false returned here travels up through option() to the loop in read_lab_options, which
    // reads no further. The first action settled therefore wins: "--help --bogus" shows the help.
    bool stop(LabOptions::Action action) {
        options_.action = action;
        return false;
    }
    bool unexpected(const std::string& argument) {
        return wrong("unexpected argument '" + argument + "' (" + program_name_ + " takes options only)");
    }
    // On false the text is left as it was, so a caller's fresh string stays empty and not_text()
    // adds nothing to the message. True does not mean nonempty: "--tsv=" gives an empty value,
    // which callers must check for themselves.
    bool value(std::string& text) {
        if (attached_) {
            text = attached_value_;
            return true;
        }
        // The next argument is taken whatever it begins with, which is what lets a negative range
        // through, as in "--awgn -2:4".
        if (k_ + 1 >= count_) return false;
        text = arguments_[++k_];
        return true;
    }

    bool method() {
        std::string text;
        if (!value(text) || (text != "mc" && text != "is"))
            return wrong("--method needs mc (Monte Carlo) or is (importance sampling)" + not_text(text));
        // Only "mc" and "is" get past the test above, so anything but "mc" is importance sampling
        // here.
        options_.method = text == "mc" ? Method::MONTE_CARLO : Method::IMPORTANCE_SAMPLING;
        return true;
    }

    bool code() {
        // The text is only stored; settle_codes() reads it once --length is known, wherever that
        // stood on the command line. A second --code replaces the first.
        if (!value(code_text_) || code_text_.empty())
            return wrong("--code needs a code's name (--code list shows them), names A,B,... or its rows in "
                         "hexadecimal");
        code_given_ = true;
        return true;
    }

    bool length() {
        std::string text;
        uint64_t number;
        if (!value(text) || !parse_whole_number(text, number) || number < codes::LEAST_LENGTH ||
            number > codes::MOST_LENGTH)
            return wrong("--length needs a number of bits from " + std::to_string(codes::LEAST_LENGTH) + " to " +
                         std::to_string(codes::MOST_LENGTH) + not_text(text));
        // The range was tested on the full 64 bits, so a huge number is refused above instead of
        // wrapping into range here.
        length_ = static_cast<unsigned>(number);
        return true;
    }

    bool bsc() {
        std::string text;
        if (!value(text)) return wrong("--bsc needs a list of flip probabilities");
        for (const std::string& item : split(text, ',')) {
            double p;
            if (!parse_decimal(item, p) || p < 0 || p > 1)
                return wrong("--bsc: '" + item + "' is not a probability from 0 to 1");
            // Points are appended, so repeated --bsc and --awgn options add up in the order given.
            options_.points.push_back(bsc_point(p));
        }
        return true;
    }

    bool awgn() {
        std::string text;
        if (!value(text)) return wrong("--awgn needs a range FROM:TO[:STEP] or a list of Eb/N0 in dB");
        // A colon anywhere makes the text a range; without one, parts holds the whole text and the
        // loop below splits it at commas instead.
        const std::vector<std::string> parts = split(text, ':');
        std::vector<double> numbers;
        // The choice yields a temporary vector, which the range-for keeps alive for the whole
        // loop. In a range the step passes through the same limits of -50 to 50 as the ends.
        for (const std::string& part : parts.size() > 1 ? parts : split(text, ',')) {
            double number;
            if (!parse_decimal(part, number) || number < -50 || number > 50)
                return wrong("--awgn: '" + part + "' is not an Eb/N0 in dB from -50 to 50");
            numbers.push_back(number);
        }
        if (parts.size() > 3) return wrong("--awgn: a range is FROM:TO or FROM:TO:STEP");
        // Two or three parts remain here, each with its number at the same index, as awgn_range()
        // requires.
        if (parts.size() > 1) return awgn_range(text, parts, numbers);
        for (double number : numbers) options_.points.push_back(awgn_point(number));
        return true;
    }

    bool awgn_range(const std::string& text, const std::vector<std::string>& parts, const std::vector<double>& numbers) {
        // A range without a step advances by 1 dB.
        RangeText range{numbers[0], numbers[1], parts.size() == 3 ? numbers[2] : 1.0, 0};
        const int from_places = decimal_places(parts[0]);
        const int step_places = parts.size() == 3 ? decimal_places(parts[2]) : 0;
        // The larger count of places is kept, so FROM 0 with STEP 0.25 gives 2. A negative count
        // from either is tested first, since max(-1, 2) would hide it behind the other's.
        range.places = from_places < 0 || step_places < 0 ? -1 : std::max(from_places, step_places);
        std::vector<double> range_values;
        // MOST_POINTS bounds this one range before its points are added; read_lab_options() checks
        // the total over all options again.
        switch (range_points(range, MOST_POINTS, range_values)) {
            case RangeProblem::NONE: break;
            case RangeProblem::EMPTY: return wrong("--awgn: the range " + text + " holds no point");
            case RangeProblem::DOES_NOT_ADVANCE:
                return wrong("--awgn: the step " + shortest_decimal(range.step) + " does not advance from " +
                             shortest_decimal(range.from) + " (it is below the spacing of doubles there)");
            case RangeProblem::TOO_MANY:
                return wrong("--awgn: the range " + text + " has over " + std::to_string(MOST_POINTS) + " points");
        }
        for (double ebn0_db : range_values) options_.points.push_back(awgn_point(ebn0_db));
        return true;
    }

    bool file_name(const std::string& option) {
        std::string text;
        if (!value(text) || text.empty()) return wrong(option + " needs a file name");
        (option == "--tsv" ? options_.tsv_path : options_.svg_path) = text;
        return true;
    }

    bool whole_number(const std::string& option) {
        std::string text;
        uint64_t number;
        if (!value(text) || !parse_whole_number(text, number))
            return wrong(option + " needs a whole number from 0 up" + not_text(text));
        // The order of the chain matters: the seed is stored before the test for zero, so 0 is a
        // valid seed but is refused for --max-fe, --max-frames and --threads.
        if (option == "--seed") options_.seed = number;
        else if (number == 0) return wrong(option + " must be at least 1");
        else if (option == "--max-fe") options_.budget.max_word_errors = number;
        else if (option == "--max-frames") options_.budget.max_frames = number;
        else if (number > MOST_THREADS) return wrong("--threads: at most " + std::to_string(MOST_THREADS));
        else options_.threads = number;
        return true;
    }

    bool max_seconds() {
        std::string text;
        // Parsed straight into the budget, so a refused value may be left there; the action set by
        // wrong() tells the caller not to run with it.
        if (!value(text) || !parse_decimal(text, options_.budget.max_seconds) || options_.budget.max_seconds <= 0)
            return wrong("--max-seconds needs a number of seconds above 0" + not_text(text));
        return true;
    }

    bool confidence() {
        std::string text;
        // Both ends are excluded: neither 0 nor 1 is accepted.
        if (!value(text) || !parse_decimal(text, options_.confidence) || options_.confidence <= 0 ||
            options_.confidence >= 1)
            return wrong("--confidence needs a number between 0 and 1" + not_text(text));
        return true;
    }

    const int count_;
    const char* const* arguments_;
    const std::string program_name_;
    // The caller's object, filled in as the reading goes; it must outlive the reader.
    LabOptions& options_;
    int k_ = 0;
    bool attached_ = false;       // the value given as --name=VALUE
    // Not cleared between options, so it means something only while attached_ is true.
    std::string attached_value_;
    bool code_given_ = false;
    std::string code_text_;
    unsigned length_ = 0;
};

}  // namespace

LabOptions read_lab_options(int argument_count, const char* const* arguments, const char* program_name,
                            uint64_t default_threads) {
    LabOptions options;
    // Set before the reading, so that --threads overrides it.
    options.threads = default_threads;
    Reader reader(argument_count, arguments, program_name, options);
    for (int k = 1; k < argument_count; ++k)
        if (!reader.option(k)) return options;
    if (!reader.settle_codes()) return options;
    // The total over every --bsc and --awgn together: two ranges each within the limit can still
    // exceed it. With no points at all, the 11 from 0 to 10 dB in steps of 1 are used.
    if (options.points.size() > MOST_POINTS)
        reader.wrong("at most " + std::to_string(MOST_POINTS) + " points");
    else if (options.points.empty())
        for (int db = 0; db <= 10; ++db) options.points.push_back(awgn_point(db));
    return options;
}

// Writes the settings out as text, so that two sets of options can be compared as strings. The
// number of threads is not part of it: options that differ only there give the same text.
std::string options_to_agree(const LabOptions& options) {
    std::string text = "run";
    for (const codes::LinearCode& code : options.codes) {
        text += " code " + code.name + " " + std::to_string(code.length);
        // The rows go in beside the name, so codes of equal name and length but different rows
        // still differ.
        for (uint32_t row : code.rows) text += " " + std::to_string(row);
    }
    char number[64];
    // The value goes to snprintf with the type it is passed in, which must match the format: hence
    // the casts to unsigned long long and int below. The longest item, a word and a 20-digit
    // number, fits well within the 64 characters.
    auto add = [&](const char* format, auto value) {
        snprintf(number, sizeof number, format, value);
        text += std::string(" ") + number;
    };
    // %a writes a double exactly, in hexadecimal, so values that differ in their last bit give
    // different text, which a rounded decimal could hide.
    for (const Point& point : options.points)
        add(point.kind == ChannelKind::AWGN ? "awgn %a" : "bsc %a",
            point.kind == ChannelKind::AWGN ? point.ebn0_db : point.coded_flip);
    add("method %d", static_cast<int>(options.method));
    add("seed %llu", static_cast<unsigned long long>(options.seed));
    add("max-fe %llu", static_cast<unsigned long long>(options.budget.max_word_errors));
    add("max-frames %llu", static_cast<unsigned long long>(options.budget.max_frames));
    add("max-seconds %a", options.budget.max_seconds);
    add("confidence %a", options.confidence);
    add("exact %d", static_cast<int>(options.exact_only));
    add("check %d", static_cast<int>(options.check));
    add("quiet %d", static_cast<int>(options.quiet));
    // Each path has a line of its own, so spaces in a file name cannot be mistaken for the spaces
    // between fields.
    return text + "\ntsv " + options.tsv_path + "\nsvg " + options.svg_path;
}

}  // namespace lab
