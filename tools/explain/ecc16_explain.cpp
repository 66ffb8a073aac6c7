// ecc16-explain: the code at work on a text, character by character: the
// codeword sent, the bits the noise flipped, the syndrome, what the syndrome
// table holds for it, the word decoded and the outcome, through the core's
// own encoder, noise channel and decoder (explain_model.h), or with --code
// any small linear code at work on the text's bits. This file reads the
// command line and writes the outputs.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "explain_model.h"
#include "platform/linux/shown_text.h"
#include "text_table.h"
#include "whole_output.h"

namespace {

// Turns the command line into explain::Settings, has the model run the text through the code, and
// writes the table it gets back. Options are gathered in one pass. Values that depend on others
// stay as text until those are known, so the order after the loop matters: the code and its
// length, then the flips per word, then the text, then the hand flips and --why rows, which need
// the row count. Problems come back as strings, empty for none, and end in status 2. The exit
// status travels back through the return values to main, which also reports memory running out.
constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;

// The limits here are typed by hand, while the checks take theirs from the model
// (most_characters(), the seed's UINT32_MAX, the code's least and greatest length). A change to
// one of those has to be copied into this text.
const char USAGE[] =
    "Usage: ecc16-explain [OPTION]... [TEXT]\n"
    "Show the ecc16 code at work on TEXT (default \"Bonjour\"), character by\n"
    "character: the codeword that the program's ENCODEBYTE gives it, the bits\n"
    "that the noise flipped, the syndrome and the parity checks that failed,\n"
    "what the syndrome table holds for it, the word that DECODEBYTE gives and the\n"
    "outcome, then a summary.\n"
    "\n"
    "  --noise NOISE       none; flips (--flips bits of every codeword, the\n"
    "                      default); bsc (each bit flipped with probability --p);\n"
    "                      program (the demonstration's own channel, ADDNOISERAF,\n"
    "                      as its picture demonstration calls it)\n"
    "  --flips N           bits flipped in every codeword, 0 to n (default 2)\n"
    "  --p P               probability of each bit's flip, 0 to 1 (default 0.1)\n"
    "  --seed S            seed of the positions of flips and bsc, 0 to 4294967295\n"
    "                      (default 1)\n"
    "  --flip I:B[,I:B...] also flip bit B (0 to n - 1) of row I (from 0)\n"
    "  --why I             after the table, the syndrome of character I worked out:\n"
    "                      H's column of each flipped bit, their XOR, and the\n"
    "                      table's entry for it (several --why allowed)\n"
    "  --card              show the code itself instead: (n, k, d), t and rate, the\n"
    "                      codewords' weights, the coset leaders and what the\n"
    "                      syndrome table holds, and every error weight's outcomes\n"
    "  --code CODE         another code: a name (--code list shows them) or its\n"
    "                      generator rows in hexadecimal, comma-separated (bit i\n"
    "                      of a row is bit i of the codeword); the text's bits go\n"
    "                      as data words of k bits, the last padded with zeros\n"
    "  --length N          the rows' length n, 2 to 24, where they do not show it\n"
    "  --tsv FILE          write the rows (with --card, the outcomes by error\n"
    "                      weight) as tab-separated values to FILE, or to standard\n"
    "                      output (instead of the table) for -\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "TEXT is what the demonstration's line takes: 1 to 197 characters of code\n"
    "page 437, given in UTF-8; several arguments are joined by blanks, and --\n"
    "ends the options. --flips alone chooses flips, --p alone bsc. The code is\n"
    "the program's (n = 16, k = 8) unless --code names another; the noise\n"
    "program is for the program's code alone.\n"
    "\n"
    "Each word is clean (nothing flipped), corrected (decoded to the word sent),\n"
    "detected (its syndrome is in no entry of the table: left as received),\n"
    "miscorrected (decoded to another codeword) or undetected (the word received\n"
    "is another codeword: syndrome 0). The table is coloured on a terminal, plain\n"
    "into a pipe or a file, or with NO_COLOR set or TERM=dumb.\n"
    "\n"
    "Exit status: 0 on success, 1 if an output could not be written, 2 if the\n"
    "command line is wrong. A file is written whole or not at all.\n";

// Returns the status rather than exiting, so a caller writes "return bad_command_line(...)". The
// problem passes through shown_text because it can quote what the user typed.
int bad_command_line(const std::string& problem) {
    fprintf(stderr, "ecc16-explain: %s\nTry 'ecc16-explain --help' for more information.\n",
            shown_text(problem).c_str());
    return STATUS_BAD_COMMAND_LINE;
}

// Writes all of the text to standard output, waiting where it is
// non-blocking; false with errno set when it cannot.
bool write_standard_output(const std::string& text) {
    // write may take less than it is given: if 4096 of 10000 bytes go out, the next turn starts at
    // byte 4096 with 5904 left. An empty text makes no call and succeeds.
    for (size_t written = 0; written < text.size();) {
        const ssize_t count = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Sleeps until the descriptor can take bytes instead of spinning on EAGAIN. The result
            // of poll is not needed: the write is tried again, and a real error shows there.
            struct pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (count <= 0) {
            // A count of 0 sets no errno, so one is supplied for the caller's strerror. Going
            // round again instead could loop for ever without progress.
            if (count == 0) errno = EIO;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

// Gives 0 or STATUS_FAILED for the caller to return. errno still holds the cause set by
// write_standard_output, as nothing runs between the two.
int print_and_exit(const std::string& text, const char* what) {
    if (write_standard_output(text)) return 0;
    fprintf(stderr, "ecc16-explain: cannot write %s: %s\n", what, strerror(errno));
    return STATUS_FAILED;
}

// The TSV file first, so that a reader of the table gone early costs it
// nothing; then the text, unless the TSV takes standard output.
int write_outputs(const std::string& text, const std::string& tsv, const std::string& tsv_path) {
    // The two outputs fail separately: a TSV file that cannot be written is reported and sets the
    // status to 1, but the table is still shown.
    int status = 0;
    if (!tsv_path.empty()) {
        try {
            whole_output::write_whole(tsv_path, tsv);
        } catch (const whole_output::Error& error) {
            fprintf(stderr, "ecc16-explain: %s\n", shown_text(error.what()).c_str());
            status = STATUS_FAILED;
        }
    }
    // Decided by the name, not by whether the write worked: with --tsv - the table stays out of
    // standard output even when the TSV failed, so a reader expecting TSV does not get a table.
    const bool tsv_in_the_table_place = !tsv_path.empty() && whole_output::written_through_standard_output(tsv_path);
    if (!tsv_in_the_table_place && print_and_exit(text, "the standard output") != 0) status = STATUS_FAILED;
    return status;
}

int explain_command_line(int argc, char** argv) {
    explain::Settings settings;
    bool noise_given = false, flips_given = false, probability_given = false, options_ended = false;
    std::vector<std::string> words, hand_flips, whys;
    std::string tsv_path, code_text, length_text, flips_text;
    bool card = false, code_given = false, length_given = false;

    for (int k = 1; k < argc; ++k) {
        std::string option = argv[k];
        // A lone "-" is shorter than two characters and so counts as text, as does an empty
        // argument. After "--" everything is text, even "--help".
        if (options_ended || option.size() < 2 || option[0] != '-') {
            words.push_back(option);
            continue;
        }
        if (option == "--") {
            options_ended = true;
            continue;
        }
        // Help and version answer at once, so arguments after them are not looked at; a mistake
        // before them has already been reported.
        if (option == "--help" || option == "-h") return print_and_exit(USAGE, "the help");
        if (option == "--version" || option == "-V")
            return print_and_exit(std::string("ecc16-explain (ecc16) ") + ECC16_VERSION + "\n", "the version");
        if (option == "--card") {
            card = true;
            continue;
        }
        // Every other option takes a value, as --name VALUE or --name=VALUE.
        std::string value;
        // Splits at the first equals sign: --tsv=a=b gives the option --tsv and the value a=b.
        // Options with a single dash are not split.
        const size_t equals = option.find('=');
        bool has_value = false;
        if (equals != std::string::npos && option.compare(0, 2, "--") == 0) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            has_value = true;
        }
        const bool takes_value = option == "--noise" || option == "--flips" || option == "--p" ||
                                 option == "--seed" || option == "--flip" || option == "--tsv" ||
                                 option == "--why" || option == "--code" || option == "--length";
        // Reached by these three only in the form --card=x, since the bare forms were dealt with
        // above.
        if (option == "--help" || option == "--version" || option == "--card")
            return bad_command_line(option + " takes no value");
        if (!takes_value)
            return bad_command_line("unknown option '" + option + "'" +
                                    (option[1] != '-' ? " (a TEXT that begins with - goes after --)" : ""));
        if (!has_value) {
            if (k + 1 >= argc) return bad_command_line(option + " needs a value");
            // Takes the next argument whatever it looks like, which is what lets "--tsv -" work,
            // and moves k on so that the value is not read again as an option or as text.
            value = argv[++k];
        }
        std::string problem;
        if (option == "--noise") {
            problem = explain::read_noise(value, settings.noise);
            noise_given = true;
        } else if (option == "--flips") {
            flips_text = value;  // read once the code is known
            flips_given = true;
        } else if (option == "--p") {
            problem = explain::read_probability(value, settings.flip_probability);
            probability_given = true;
        } else if (option == "--seed") {
            problem = explain::read_seed(value, settings.seed);
        } else if (option == "--flip") {
            // An empty list is refused here because read_hand_flips takes empty text as no flips
            // and reports no problem.
            if (value.empty()) problem = "give the flips as I:B[,I:B...]";
            hand_flips.push_back(value);  // read once the text is known
        } else if (option == "--why") {
            whys.push_back(value);  // likewise
        } else if (option == "--code") {
            if (value == "list") return print_and_exit(codes::code_list_text(), "the list of codes");
            code_text = value;  // read with --length, wherever that comes
            code_given = true;
        } else if (option == "--length") {
            length_text = value;
            length_given = true;
        } else if (value.empty()) {
            problem = "a file name is needed, or - for standard output";
        } else {
            tsv_path = value;
        }
        if (!problem.empty()) return bad_command_line(option + ": " + problem);
    }

    // With --noise given, --flips and --p must match it. Without it, --p alone selects bsc,
    // --flips alone leaves the noise as Settings has it, and both together are refused as
    // ambiguous.
    if (noise_given) {
        if (flips_given && settings.noise != explain::Noise::FLIPS)
            return bad_command_line("--flips is for --noise flips");
        if (probability_given && settings.noise != explain::Noise::BSC)
            return bad_command_line("--p is for --noise bsc");
    } else if (flips_given && probability_given) {
        return bad_command_line("--flips and --p are for two noises: choose one with --noise");
    } else if (probability_given) {
        settings.noise = explain::Noise::BSC;
    }

    if (length_given && !code_given) return bad_command_line("--length is for --code ROWS");
    if (code_given) {
        // Left unset because read_code writes it before any of its returns. It picks the option
        // that the message blames.
        bool length_at_fault;
        const std::string problem = explain::read_code(code_text, length_text, settings.code, &length_at_fault);
        if (!problem.empty()) return bad_command_line((length_at_fault ? "--length: " : "--code: ") + problem);
    }
    // Taken after --code has been read: shape.n is the upper bound for --flips here and for the
    // bit numbers of --flip further down.
    const explain::CodeShape shape = explain::shape_of(settings.code);
    if (flips_given) {
        const std::string problem = explain::read_flips(flips_text, settings.flips, shape.n);
        if (!problem.empty()) return bad_command_line("--flips: " + problem);
    }
    const std::string noise_problem = explain::noise_problem(settings.noise, settings.code);
    if (!noise_problem.empty()) return bad_command_line("--noise: " + noise_problem);

    // A file that is also the table's or the messages' would lose one.
    const std::string clash = tsv_path.empty() ? "" : whole_output::clash_among({{"--tsv", tsv_path}});
    // Checked before anything is written, so a refused name leaves its file as it was.
    if (!clash.empty()) return bad_command_line(clash);

    if (card) {
        // Conflicts are refused rather than ignored. --seed is not among them: it is accepted and
        // has no effect on the card.
        if (noise_given || flips_given || probability_given || !words.empty() || !hand_flips.empty() || !whys.empty())
            return bad_command_line("--card shows the code itself: it takes no TEXT, noise, --flip or --why");
        return write_outputs(explain::card_text(settings.code), explain::card_tsv(settings.code), tsv_path);
    }

    std::string text = explain::DEFAULT_TEXT;
    if (!words.empty()) {
        // The first word replaces the default and the others follow after one blank, so the
        // arguments a and b give "a b". Blanks inside a quoted argument are kept.
        text = words[0];
        for (size_t k = 1; k < words.size(); ++k) text += " " + words[k];
    }
    std::string problem = explain::read_text(text, settings.text);
    if (!problem.empty()) return bad_command_line(problem);
    // Equals the number of rows explore will make, so an index checked against it below is also
    // valid for table.rows and for the hand flips.
    const unsigned rows = explain::rows_of_text(settings.text.size(), settings.code);
    // Several --flip options add to one list. Naming a bit twice flips it back, since explore
    // combines hand flips by XOR.
    for (const std::string& flips : hand_flips) {
        problem = explain::read_hand_flips(flips, rows, settings.hand_flips, shape.n);
        if (!problem.empty()) return bad_command_line("--flip: " + problem);
    }

    std::vector<unsigned> why_rows;
    for (const std::string& why : whys) {
        unsigned index;
        problem = explain::read_character_index(why, rows, index, settings.code ? "words" : "characters");
        if (!problem.empty()) return bad_command_line("--why: " + problem);
        why_rows.push_back(index);
    }

    const explain::Table table = explain::explore(settings);
    // Whether standard output is a terminal is asked here and handed to the model together with
    // the two environment variables, which getenv gives as null when unset.
    const bool colour = explain::colour_wanted(isatty(STDOUT_FILENO) == 1, getenv("TERM"), getenv("NO_COLOR"));
    std::string shown = explain::text_table(settings, table, colour);
    // The explanations follow the table in the order of the --why options; a row asked for twice
    // is explained twice.
    for (unsigned index : why_rows) shown += "\n" + explain::why_text(table, table.rows[index]);
    return write_outputs(shown, explain::tsv_table(table), tsv_path);
}

// Memory so short that not even the exception saying so can be made ends
// the program through std::terminate with no exception: in this program of
// one thread that is its one cause, said as a bad_alloc is. Any other
// exception that reaches it aborts, as by default.
[[noreturn]] void on_terminate() {
    // A null current exception means terminate was called with none being handled.
    if (std::current_exception() == nullptr) {
        static const char message[] = "ecc16-explain: not enough memory\n";
        // Uses write on a static array because stdio or a string might need the memory that has
        // run out. The empty if body takes up the result, as nothing more can be done on failure.
        if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {}
        // _exit leaves without running exit handlers or destructors, which might themselves
        // allocate.
        _exit(STATUS_FAILED);
    }
    abort();
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the try block so that it covers the whole run, including a failure to create the
    // bad_alloc that the catch below waits for.
    std::set_terminate(on_terminate);
    try {
        return explain_command_line(argc, argv);
    } catch (const std::bad_alloc&) {  // a memory limit (ulimit -v)
        // The message is a literal, so reporting the shortage builds no string.
        fputs("ecc16-explain: not enough memory\n", stderr);
        return STATUS_FAILED;
    }
}
