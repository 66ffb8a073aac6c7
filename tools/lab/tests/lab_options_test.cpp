// The lab's command line read in process: every problem it names, in a
// table, what wins over what, the defaults, the values taken, and the text
// the processes of a team must agree on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab_options.h"

namespace {

// The words of a command line after the program's name, split at spaces.
lab::LabOptions read(const std::string& command_line, uint64_t default_threads = 4) {
    // The name stands first, as argv[0] does in a real call, so the reader finds the first option
    // at index 1.
    std::vector<std::string> words{"ecc16-lab"};
    std::istringstream stream(command_line);
    // Reading with >> drops runs of spaces and spaces at the end, so "- " gives the one word "-".
    // No word made here can be empty or hold a space; the tables reach an empty value through an
    // attached =, as in "--bsc=".
    for (std::string word; stream >> word;) words.push_back(word);
    words.push_back("");  // an empty argument, never read: argument_count stops before it
    std::vector<const char*> arguments;
    // The pointers are taken only once every word is in place: a later push_back could move the
    // strings and leave earlier pointers dangling.
    for (const std::string& word : words) arguments.push_back(word.c_str());
    // The count leaves out the empty word at the end: "--bsc 0.1" makes four words with the name
    // and that last one, and 3 is passed. An option without its value, such as "--bsc" alone, must
    // be noticed from this count.
    return lab::read_lab_options(static_cast<int>(words.size()) - 1, arguments.data(), "ecc16-lab", default_threads);
}

// The messages are compared whole, so a change of wording in the reader has to be made in this
// table too.
TEST(LabOptions, EachProblemSaidInFull) {
    struct Case {
        const char* command_line;
        const char* problem;
    };
    // Some rows rest on arithmetic. 3 xor 5 is 6, so the third row depends on the first two.
    // Hexadecimal 1000000 is 2^24 and so 25 bits wide, one more than allowed. 1 + 1e-300 rounds
    // back to 1, so that range would never move on. From -50 to 50 by 0.2 is 501 points: one such
    // range is within the limit of 1000, but two make 1002, so the limit holds for the whole
    // command line and not for each option.
    const Case cases[] = {
        {"--method", "--method needs mc (Monte Carlo) or is (importance sampling)"},
        {"--method ml", "--method needs mc (Monte Carlo) or is (importance sampling), not 'ml'"},
        {"--bsc", "--bsc needs a list of flip probabilities"},
        {"--bsc 0.1,1.5", "--bsc: '1.5' is not a probability from 0 to 1"},
        {"--bsc 0.1,,0.2", "--bsc: '' is not a probability from 0 to 1"},
        {"--bsc -0.1", "--bsc: '-0.1' is not a probability from 0 to 1"},
        {"--awgn", "--awgn needs a range FROM:TO[:STEP] or a list of Eb/N0 in dB"},
        {"--awgn 51", "--awgn: '51' is not an Eb/N0 in dB from -50 to 50"},
        {"--awgn 0:x", "--awgn: 'x' is not an Eb/N0 in dB from -50 to 50"},
        {"--awgn 0:1:2:3", "--awgn: a range is FROM:TO or FROM:TO:STEP"},
        {"--awgn 3:1", "--awgn: the range 3:1 holds no point"},
        {"--awgn 0:10:1e-5", "--awgn: the range 0:10:1e-5 has over 1000 points"},
        {"--awgn 1:1:1e-300",
         "--awgn: the step 1e-300 does not advance from 1 (it is below the spacing of doubles there)"},
        {"--tsv", "--tsv needs a file name"},
        {"--svg", "--svg needs a file name"},
        {"--seed", "--seed needs a whole number from 0 up"},
        {"--seed -1", "--seed needs a whole number from 0 up, not '-1'"},
        {"--max-fe 1.5", "--max-fe needs a whole number from 0 up, not '1.5'"},
        {"--max-fe 0", "--max-fe must be at least 1"},
        {"--max-frames 0", "--max-frames must be at least 1"},
        {"--threads 0", "--threads must be at least 1"},
        {"--threads 1025", "--threads: at most 1024"},
        {"--max-seconds", "--max-seconds needs a number of seconds above 0"},
        {"--max-seconds 0", "--max-seconds needs a number of seconds above 0, not '0'"},
        {"--confidence 1", "--confidence needs a number between 0 and 1, not '1'"},
        {"--confidence 0", "--confidence needs a number between 0 and 1, not '0'"},
        {"--exact -- --bsc 0.1", "unexpected argument '--bsc' (ecc16-lab takes options only)"},
        {"0.1", "unexpected argument '0.1' (ecc16-lab takes options only)"},
        {"--bogus --help", "unknown option '--bogus'"},
        {"- ", "unexpected argument '-' (ecc16-lab takes options only)"},
        {"--awgn -50:50:0.2 --awgn -50:50:0.2", "at most 1000 points"},  // 501 and 501,
        {"--exact=1", "--exact takes no value"},
        {"--help=", "--help takes no value"},
        {"--bsc=", "--bsc: '' is not a probability from 0 to 1"},
        {"--threads=0", "--threads must be at least 1"},
        {"--=3", "unknown option '--=3'"},
        {"--code", "--code needs a code's name (--code list shows them), names A,B,... or its rows in hexadecimal"},
        {"--code=", "--code needs a code's name (--code list shows them), names A,B,... or its rows in hexadecimal"},
        {"--code 3,5,6", "--code: row 3 is the sum of rows 1 and 2: the rows must be independent over GF(2)"},
        {"--code 1,2 --length 25", "--length needs a number of bits from 2 to 24, not '25'"},
        {"--code 1000000,2", "--code: row 1 (1000000) is 25 bits wide: a code has at most 24"},
        {"--code 7,10 --length 4", "--code: row 2 (10) is 5 bits wide, wider than the length 4"},
        {"--code 7,,1", "--code: row 2 is empty"},
        {"--code 7,x1", "--code: row 2 (\"x1\") is not hexadecimal"},
        {"--code golay,3", "--code: 'golay' is neither a code's name (--code list shows them) nor a row in hexadecimal"},
        {"--code golay-24", "--code: 'golay-24' is neither a code's name (--code list shows them) nor a row in hexadecimal"},
        {"--code golay-24-12,hamming", "--code: 'hamming' is neither a code's name (--code list shows them) nor a row in hexadecimal"},
        {"--code 12345678", "--code: row 1 (12345678) is 29 bits wide: a code has at most 24"},
        {"--code golay-24-12 --length 23", "--code: the code golay-24-12 has length 24, not 23"},
        {"--code hamming-7-4,hamming-7-4", "--code: hamming-7-4 is given twice"},
        {"--length 7", "--length is the length of the rows of --code, given without them"},
        {"--length 1 --code 1", "--length needs a number of bits from 2 to 24, not '1'"},
        {"--code 1 --threads 0", "--threads must be at least 1"},  // the first mistake wins
    };
    for (const Case& c : cases) {
        const lab::LabOptions options = read(c.command_line);
        // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the command
        // line printed tells which row it was.
        EXPECT_EQ(options.action, lab::LabOptions::BAD_COMMAND_LINE) << c.command_line;
        EXPECT_EQ(options.problem, c.problem) << c.command_line;
    }
}

// --help and --version are acted on where they stand: a mistake before
// them wins, none after them is read.
TEST(LabOptions, HelpAndVersionWinOverWhatFollows) {
    struct Case {
        const char* command_line;
        lab::LabOptions::Action action;
    };
    // A code list is not acted on where it stands, unlike help and version: "--code list --help"
    // still shows the help. After a bare -- nothing is an option any more, so "-- --help" is an
    // unexpected argument, while -- with nothing behind it is a plain run.
    const Case cases[] = {
        {"--help", lab::LabOptions::SHOW_HELP},          {"-h --bogus", lab::LabOptions::SHOW_HELP},
        {"--bsc 0.1 -h -V", lab::LabOptions::SHOW_HELP}, {"-V --help", lab::LabOptions::SHOW_VERSION},
        {"--version 0.1", lab::LabOptions::SHOW_VERSION}, {"--threads 0 --help", lab::LabOptions::BAD_COMMAND_LINE},
        {"--", lab::LabOptions::RUN},                    {"", lab::LabOptions::RUN},
        {"-- --help", lab::LabOptions::BAD_COMMAND_LINE},
        {"--code list", lab::LabOptions::SHOW_CODE_LIST},  {"--code list --help", lab::LabOptions::SHOW_HELP},
        {"--code=list --bsc 0.1", lab::LabOptions::SHOW_CODE_LIST},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.command_line).action, c.action) << c.command_line;
}

TEST(LabOptions, DefaultsAndValuesTaken) {
    // The 6 differs from the helper's own default of 4, so the check of threads below shows that
    // the number handed in is the one used.
    const lab::LabOptions plain = read("", 6);
    ASSERT_EQ(plain.action, lab::LabOptions::RUN);
    // ASSERT, because the loop below indexes the points and would read past the end if there were
    // fewer.
    ASSERT_EQ(plain.points.size(), 11u);  // 0 to 10 dB over AWGN
    for (unsigned db = 0; db <= 10; ++db) {
        EXPECT_EQ(plain.points[db].kind, lab::ChannelKind::AWGN);
        // Exact equality is sound here: whole numbers of dB have exact doubles.
        EXPECT_EQ(plain.points[db].ebn0_db, db);
    }
    EXPECT_EQ(plain.threads, 6u);
    EXPECT_EQ(plain.seed, 1u);
    EXPECT_EQ(plain.confidence, 0.99);
    EXPECT_EQ(plain.method, lab::Method::MONTE_CARLO);
    EXPECT_FALSE(plain.exact_only || plain.check || plain.quiet);
    EXPECT_TRUE(plain.tsv_path.empty() && plain.svg_path.empty());
    ASSERT_EQ(plain.codes.size(), 1u);  // the program's, from the core
    EXPECT_EQ(plain.codes[0].name, "program");
    EXPECT_EQ(plain.codes[0].length, 16u);

    // Names, in the order given; rows with or without a length.
    const lab::LabOptions names = read("--code golay-24-12,hamming-7-4,program");
    ASSERT_EQ(names.codes.size(), 3u) << names.problem;
    EXPECT_EQ(names.codes[0].name, "golay-24-12");
    EXPECT_EQ(names.codes[1].length, 7u);
    // Asking for the program's code by name must give the same rows as asking for no code at all.
    EXPECT_EQ(names.codes[2].rows, plain.codes[0].rows);
    // The length stands before the rows it belongs to, so the reader cannot judge it until both
    // are known. The prefix 0x is optional, and 38 without it is still hexadecimal.
    const lab::LabOptions rows = read("--length 6 --code 0x7,38");
    ASSERT_EQ(rows.codes.size(), 1u) << rows.problem;
    EXPECT_EQ(rows.codes[0].length, 6u);
    EXPECT_EQ(rows.codes[0].rows, (std::vector<uint32_t>{7, 0x38}));
    // 7 is three bits wide and hexadecimal 38, binary 111000, is six, so the length becomes 6.
    EXPECT_EQ(read("--code 7,38").codes[0].length, 6u);  // the widest row's

    // Every value differs from its default, so an option read but not stored would show. The -- at
    // the end, with nothing after it, must do no harm.
    const lab::LabOptions all = read(
        "--bsc 0.25,0.5 --awgn 1:2:0.5 --exact --check --quiet --method is --tsv a.tsv --svg - --max-fe 7 "
        "--max-frames 9 --max-seconds 2.5 --seed 18446744073709551615 --threads 3 --confidence 0.9 --");
    ASSERT_EQ(all.action, lab::LabOptions::RUN) << all.problem;
    // Two flip probabilities and then 1, 1.5 and 2 dB: a range holds both its ends.
    ASSERT_EQ(all.points.size(), 5u);  // in the order given
    EXPECT_EQ(all.points[0].kind, lab::ChannelKind::BSC);
    EXPECT_EQ(all.points[1].coded_flip, 0.5);
    EXPECT_EQ(all.points[2].kind, lab::ChannelKind::AWGN);
    EXPECT_EQ(all.points[3].ebn0_db, 1.5);
    EXPECT_EQ(all.points[4].ebn0_db, 2);
    EXPECT_TRUE(all.exact_only && all.check && all.quiet);
    EXPECT_EQ(all.method, lab::Method::IMPORTANCE_SAMPLING);
    EXPECT_EQ(all.tsv_path, "a.tsv");
    EXPECT_EQ(all.svg_path, "-");
    EXPECT_EQ(all.budget.max_word_errors, 7u);
    EXPECT_EQ(all.budget.max_frames, 9u);
    EXPECT_EQ(all.budget.max_seconds, 2.5);
    // 18446744073709551615 is 2^64 - 1, the largest seed 64 bits hold; a reader going through a
    // signed type or a double would lose it.
    EXPECT_EQ(all.seed, UINT64_MAX);
    EXPECT_EQ(all.threads, 3u);
    EXPECT_EQ(all.confidence, 0.9);
    // The accepted side of the limit; 1025 is refused in the table of problems.
    EXPECT_EQ(read("--threads 1024").threads, 1024u);  // the most

    // A value after an = reads as the word after the option.
    const lab::LabOptions attached = read("--bsc=0.25,0.5 --seed=7 --tsv=a=b.tsv --threads 2");
    ASSERT_EQ(attached.action, lab::LabOptions::RUN) << attached.problem;
    EXPECT_EQ(attached.points.size(), 2u);
    EXPECT_EQ(attached.seed, 7u);
    EXPECT_EQ(attached.tsv_path, "a=b.tsv");
    // The left side has 2 threads and the right side the helper's default of 4; the texts can be
    // equal only because the thread count is not part of them.
    EXPECT_EQ(lab::options_to_agree(attached), lab::options_to_agree(read("--bsc 0.25,0.5 --seed 7 --tsv a=b.tsv")));
}

// Processes that differ in --threads alone agree; any other option, a
// point's last bit included, makes them differ.
TEST(LabOptions, WhatATeamAgreesOn) {
    const std::string base = "--bsc 0.1 --awgn 3 --seed 5 --tsv t.tsv";
    const std::string agreed = lab::options_to_agree(read(base + " --threads 2"));
    // The thread count differs by option here, and by default alone in the next check; neither may
    // reach the text.
    EXPECT_EQ(lab::options_to_agree(read(base + " --threads 7", 3)), agreed);
    EXPECT_EQ(lab::options_to_agree(read(base, 9)), agreed);
    // Each row departs from the base in one respect, and an added option has to take a value other
    // than its default, or nothing would differ. 0.1000000000000001 and 0.1 look alike when
    // printed with 15 significant digits, so the text has to carry more. The same two points in
    // the other order count as different, and a list of codes that begins with the default one
    // must still differ through its second.
    const std::string differing[] = {
        "--bsc 0.1000000000000001 --awgn 3 --seed 5 --tsv t.tsv", "--bsc 0.1 --awgn 3 --seed 6 --tsv t.tsv",
        "--bsc 0.1 --awgn 3 --seed 5 --tsv u.tsv",                 "--bsc 0.1 --awgn 3 --seed 5",
        "--awgn 3 --bsc 0.1 --seed 5 --tsv t.tsv",                 base + " --svg t.svg",
        base + " --method is",                            base + " --max-fe 99",
        base + " --max-frames 99",                        base + " --max-seconds 4",
        base + " --confidence 0.95",                      base + " --exact",
        base + " --check",                                base + " --quiet",
        base + " --code hamming-7-4",                     base + " --code 7,38",
        base + " --code 7,38 --length 7",                 base + " --code program,hamming-7-4",
    };
    // Each row is compared with the base alone, not with the other rows.
    for (const std::string& command_line : differing)
        EXPECT_NE(lab::options_to_agree(read(command_line)), agreed) << command_line;
}

}  // namespace
