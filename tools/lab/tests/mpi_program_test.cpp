// ecc16-lab-mpi as a user runs it, under Open MPI's mpirun on this machine
// (shared memory, more ranks than cores allowed): the same rows as
// ecc16-lab for any ranks and threads, with the hard and soft decoders and
// importance sampling; one report, one progress and one message, whatever
// the ranks; a failure on the lead ends every rank; and a rank that dies,
// or a run stopped from outside, leaves no file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tests/temporary_files.h"
#include "support/files.h"

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// mpirun on one machine over shared memory (allowed as root, as CI runs
// it: see SetUp).
std::string mpirun(unsigned ranks, const std::string& options = "") {
    return "'" MPIEXEC "' --oversubscribe --mca btl self,vader --mca pml ob1 " + options + " -np " +
           std::to_string(ranks) + " '" ECC16_LAB_MPI "'";
}

struct Outcome {
    int status;
    std::string output, errors;
};

std::vector<pid_t> ranks_of(pid_t launcher);

class MpiLab : public testing::Test {
protected:
    void SetUp() override {
        setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
        setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
        ASSERT_FALSE(folder_.empty());
        ASSERT_EQ(mkdir((folder_ + "/run").c_str(), 0700), 0);
    }
    // A command (its program and arguments, shell words) run in the folder
    // run/, its outputs kept beside it.
    Outcome run(const std::string& command) {
        const std::string output = folder_ + "/stdout", errors = folder_ + "/stderr";
        const int status = system(("cd '" + folder_ + "/run' && " + command + " < /dev/null > '" + output +
                                   "' 2> '" + errors + "'").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(output), read_file(errors)};
    }
    // What run/ holds, hidden files (the temporaries) included.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        DIR* folder = opendir((folder_ + "/run").c_str());
        for (dirent* entry; folder != nullptr && (entry = readdir(folder)) != nullptr;) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (folder != nullptr) closedir(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    // mpirun started with three ranks and these arguments in run/, the
    // report and messages beside it; returns once every rank runs and rank
    // 0 has its `outputs` open, with the ranks' processes.
    pid_t start_three_ranks(const std::string& mpirun_options, const std::string& arguments, size_t outputs,
                            std::vector<pid_t>& ranks) {
        const std::string command = "cd '" + folder_ + "/run' && exec " + mpirun(3, mpirun_options) + " " + arguments +
                                    " < /dev/null > '" + folder_ + "/stdout' 2> '" + folder_ + "/stderr'";
        fflush(nullptr);
        const pid_t launcher = fork();
        if (launcher == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        auto all_ranks = [&] { return ranks.size() == 3 && std::count(ranks.begin(), ranks.end(), 0) == 0; };
        for (int k = 0; k < 6000 && (!all_ranks() || files_open_in(ranks[0], folder_ + "/run") < outputs); ++k) {
            usleep(10000);
            ranks = ranks_of(launcher);
        }
        EXPECT_TRUE(all_ranks());
        if (all_ranks()) EXPECT_EQ(files_open_in(ranks[0], folder_ + "/run"), outputs);
        return launcher;
    }
    const TemporaryFolder temporary_{"lab-mpi-test"};
    const std::string folder_ = temporary_.path();
};

// Points of many blocks that stop at their word errors: the whole TSV,
// its measured rows with it, byte for byte that of one process, whatever
// the ranks and each rank's threads; alone, without mpirun, too. Only
// rank 0 writes: one TSV on standard output, one progress line a point;
// with the report on standard output, one report (a heading a code) and
// the file. The program's code, and others on the general engine.
TEST_F(MpiLab, SameRowsAsOneProcessForAnyRanksAndThreads) {
    struct Method {
        const char* arguments;
        size_t codes;
    };
    const Method methods[] = {
        // Hard decisions over the BSC (the chain that skips clean frames),
        // every decoder over AWGN, soft ones included.
        {"--bsc 0.05,3e-3 --awgn 3,6 --max-fe 25 --max-seconds 1e6", 1},
        // Importance sampling: sums of weights, whose rounding depends on
        // the order of the blocks; three blocks, the last one cut.
        {"--method is --bsc 1e-5 --awgn 8 --max-fe 100000 --max-frames 140000 --max-seconds 1e6", 1},
        // Two other codes, one after the other, each of its own rate.
        {"--code golay-24-12,hamming-7-4 --bsc 0.05 --awgn 3 --max-fe 25 --max-seconds 1e6", 2},
        {"--code hamming-7-4 --method is --bsc 1e-5 --awgn 9 --max-fe 100000 --max-frames 140000 --max-seconds 1e6",
         1},
    };
    // No time cap is reached, however loaded the machine: a point that one
    // run ended by its time and another by its errors would differ.
    for (const Method& method : methods) {
        const char* arguments = method.arguments;
        const Outcome alone = run(std::string("'" ECC16_LAB "' ") + arguments + " --tsv -");
        ASSERT_EQ(alone.status, 0) << arguments << ": " << alone.errors;
        ASSERT_GE(occurrences(alone.output, "\tmeasured\t"), 5u) << arguments;
        struct Variant {
            std::string command;
            bool tsv_to_file;
        };
        const Variant variants[] = {
            {"'" ECC16_LAB_MPI "' --threads 2", false},
            {mpirun(1) + " --threads 1", false},
            {mpirun(2) + " --threads 2", true},
            {mpirun(3) + " --threads 1", false},
        };
        for (const Variant& variant : variants) {
            const std::string command = variant.command + " " + arguments;
            const Outcome shared = run(command + (variant.tsv_to_file ? " --tsv out.tsv" : " --tsv -"));
            ASSERT_EQ(shared.status, 0) << command << ": " << shared.errors;
            EXPECT_EQ(occurrences(shared.errors, "ecc16-lab-mpi: point "), occurrences(alone.errors, "ecc16-lab: point "))
                << command << ": " << shared.errors;
            EXPECT_EQ(occurrences(shared.errors, "ecc16-lab-mpi: point 1 of "), 1u) << command << ": " << shared.errors;
            if (variant.tsv_to_file) {
                EXPECT_EQ(read_file(folder_ + "/run/out.tsv"), alone.output) << command;
                EXPECT_EQ(occurrences(shared.output, "ecc16-lab-mpi: the ("), method.codes) << command << ": "
                                                                                           << shared.output;
                EXPECT_NE(shared.output.find(" in 2 processes, "), std::string::npos) << shared.output;
            } else {
                EXPECT_EQ(shared.output, alone.output) << command;
            }
            EXPECT_EQ(files(), (variant.tsv_to_file ? std::vector<std::string>{"out.tsv"} : std::vector<std::string>{}))
                << command;
            ASSERT_EQ(system(("rm -f '" + folder_ + "'/run/*").c_str()), 0);
        }
    }
}

// A rank bound to a core (mpirun's binding) runs its threads on that core
// alone, and the report says so.
TEST_F(MpiLab, ThreadsOfRanksBoundToCoresAreSaidToShareThem) {
    struct Case {
        unsigned ranks;
        const char* threads;
        const char* said;
    };
    const Case cases[] = {
        {1, "--threads 4", "Seed 1, 4 threads on 1 core, Monte Carlo;"},
        {2, "--threads 2", "Seed 1, 4 threads on 2 cores in 2 processes, Monte Carlo;"},
        {2, "", "Seed 1, 2 threads in 2 processes, Monte Carlo;"},
    };
    for (const Case& c : cases) {
        const std::string command =
            mpirun(c.ranks, "--bind-to core") + " --bsc 0.01 --max-frames 1000 --quiet " + c.threads;
        const Outcome outcome = run(command);
        ASSERT_EQ(outcome.status, 0) << command << ": " << outcome.errors;
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << command << "\n" << outcome.output;
    }
}

// Whatever every rank sees alike (the command line) or rank 0 alone meets
// (an output it cannot write) ends every rank with its status, and rank 0
// alone says so once. (mpirun is told not to wait before it ends ranks
// that are already gone.)
TEST_F(MpiLab, OneMessageAndEveryRankEndsWithTheStatus) {
    struct Case {
        const char* arguments;
        int status;
        const char *output, *message;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: mpirun [MPIRUN OPTION]... ecc16-lab-mpi [OPTION]...", nullptr},
        {"--version", 0, "ecc16-lab-mpi (ecc16) 1.", nullptr},
        {"--bsc 2", 2, nullptr, "ecc16-lab-mpi: --bsc: '2' is not a probability from 0 to 1"},
        {"--bsc 0.1 --tsv missing/out.tsv", 1, nullptr, "ecc16-lab-mpi: cannot create "},
        {"--exact --bsc 0.1", 0, "ecc16-lab-mpi: the (16,8,5) code", nullptr},
    };
    for (const Case& c : cases) {
        const Outcome shared = run(mpirun(3, "--mca odls_base_sigkill_timeout 0") + " " + c.arguments);
        EXPECT_EQ(shared.status, c.status) << c.arguments << ": " << shared.errors;
        if (c.output != nullptr) EXPECT_EQ(occurrences(shared.output, c.output), 1u) << c.arguments << ": " << shared.output;
        if (c.message != nullptr)
            EXPECT_EQ(occurrences(shared.errors, c.message), 1u) << c.arguments << ": " << shared.errors;
        EXPECT_TRUE(files().empty()) << c.arguments;
    }
}

// Ranks given other command lines (mpirun's A : B), whatever each makes of
// its own, end as one: status 2, one message from rank 0 (its own fault
// if it has one, else which rank differs), no file; --threads alone may
// differ. Bounded, so that a hang fails.
TEST_F(MpiLab, RanksGivenOtherCommandLinesEndAsOneWithOneMessage) {
    const std::string differs = "ecc16-lab-mpi: rank 1 has other options than rank 0 (only --threads may differ)";
    const struct {
        std::vector<const char*> lines;  // each rank's arguments
        int status;
        std::string message;
    } cases[] = {
        {{"--bsc 0.1 --max-seconds 1", "--bogus"}, 2, differs},
        {{"--bsc 0.1 --max-seconds 1", "--help"}, 2, differs},
        {{"--bsc 0.1 --max-seconds 1", "--version"}, 2, differs},
        {{"--help", "--bsc 0.1 --max-seconds 1"}, 2, differs},
        {{"--bsc 0.01 --max-seconds 1", "--bsc 0.1 --max-seconds 1"}, 2, differs},
        {{"--bsc 0.1 --max-seconds 1", "--bsc 0.1 --max-seconds 2"}, 2, differs},
        {{"--bsc 0.1 --seed 2", "--bsc 0.1"}, 2, differs},
        {{"--bsc 0.1 --exact", "--bsc 0.1"}, 2, differs},
        {{"--bsc 0.1 --tsv out.tsv", "--bsc 0.1"}, 2, differs},
        {{"--bsc 0.1", "--bsc 0.1", "--bsc 0.1 --method is"}, 2,
         "ecc16-lab-mpi: rank 2 has other options than rank 0 (only --threads may differ)"},
        {{"--bogus", "--bsc 0.1"}, 2, "ecc16-lab-mpi: unknown option '--bogus'"},
        {{"--bsc 2", "--bsc 3"}, 2, "ecc16-lab-mpi: --bsc: '2' is not a probability from 0 to 1"},
        {{"--bsc 0.1 --max-frames 100000 --threads 2", "--bsc 0.1 --max-frames 100000 --threads 1"}, 0,
         "ecc16-lab-mpi: point 1 of 1, bsc p=0.1: "},
        // The same options spelled otherwise: only their meaning counts.
        {{"--bsc 0.1 --max-frames 100000 --threads 1", "--bsc=0.10 --max-frames=1e5 --threads=1"}, 0,
         "ecc16-lab-mpi: point 1 of 1, bsc p=0.1: "},
        {{"--seed 7 --bsc 1e-1 --max-frames 100000", "--max-frames 100000 --bsc .1 --seed=7.0"}, 0,
         "ecc16-lab-mpi: point 1 of 1, bsc p=0.1: "},
    };
    for (const auto& c : cases) {
        std::string command = "timeout -k 10 120 '" MPIEXEC "' --oversubscribe --mca btl self,vader --mca pml ob1 "
                              "--mca odls_base_sigkill_timeout 0";
        std::string lines;
        for (const char* line : c.lines) {
            command += std::string(lines.empty() ? " " : " : ") + "-np 1 '" ECC16_LAB_MPI "' " + line;
            lines += std::string(lines.empty() ? "" : " : ") + line;
        }
        SCOPED_TRACE(lines);
        const Outcome shared = run(command);
        EXPECT_EQ(shared.status, c.status) << shared.errors;
        EXPECT_EQ(occurrences(shared.errors, c.message), 1u) << shared.errors;
        EXPECT_EQ(occurrences(shared.errors, "ecc16-lab-mpi: "), 1u) << shared.errors;
        EXPECT_EQ(occurrences(shared.output, "the (16,8,5) code"), c.status == 0 ? 1u : 0u) << shared.output;
        EXPECT_TRUE(files().empty());
    }
}

// The processes mpirun started, by rank.
std::vector<pid_t> ranks_of(pid_t launcher) {
    std::vector<pid_t> ranks;
    DIR* processes = opendir("/proc");
    for (dirent* entry; processes != nullptr && (entry = readdir(processes)) != nullptr;) {
        const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
        if (pid <= 0) continue;
        std::istringstream stat(read_file("/proc/" + std::string(entry->d_name) + "/stat"));
        std::string field;
        pid_t parent = 0;
        for (int k = 0; k < 4 && stat >> field; ++k)
            if (k == 3) parent = static_cast<pid_t>(atoi(field.c_str()));
        if (parent != launcher) continue;
        const std::string environment = read_file("/proc/" + std::string(entry->d_name) + "/environ");
        const size_t at = environment.find("OMPI_COMM_WORLD_RANK=");
        if (at == std::string::npos) continue;
        const unsigned rank = static_cast<unsigned>(atoi(environment.c_str() + at + 21));
        if (ranks.size() <= rank) ranks.resize(rank + 1, 0);
        ranks[rank] = pid;
    }
    if (processes != nullptr) closedir(processes);
    return ranks;
}

// Whether a process is gone (ended and reaped, or a zombie).
bool gone(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t state = stat.rfind(") ");
    return stat.empty() || state == std::string::npos || stat[state + 2] == 'Z';
}

// What Open MPI leaves of a job whose mpirun was killed: its session
// folder and its shared memory, found by the job's number in the folder.
std::vector<std::string> open_mpi_leftovers(pid_t launcher) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const char* temporary = getenv("TMPDIR");
    const std::string session = std::string(temporary != nullptr ? temporary : "/tmp") + "/ompi." + host + "." +
                                std::to_string(getuid()) + "/pid." + std::to_string(launcher);
    std::vector<std::string> leftovers = {session};
    const unsigned long family = strtoul(read_file(session + "/contact.txt").c_str(), nullptr, 10);
    if (family == 0) return leftovers;
    char job[32];
    snprintf(job, sizeof job, "%lx", family + 1);  // the job of the ranks, after mpirun's own
    for (int rank = 0; rank < 3; ++rank)
        leftovers.push_back(std::string("/dev/shm/vader_segment.") + host + "." + std::to_string(getuid()) + "." +
                            job + "." + std::to_string(rank));
    return leftovers;
}

std::string names(const std::vector<std::string>& files) {
    std::string all;
    for (const std::string& file : files) all += " " + file;
    return all;
}

// A rank killed in the middle of a point, rank 0 ended by a signal, the
// run stopped from its terminal (mpirun interrupted) or mpirun killed ends
// the whole run with a failing status and mpirun's word, and leaves no
// file, not even a temporary one, once every rank is gone: with SIGKILL,
// which no process can clean up after, where the file system has files of
// no name (O_TMPFILE). (mpirun is given the time for a rank to end on its
// SIGTERM that a loaded machine may need.)
TEST_F(MpiLab, ARankThatDiesOrARunStoppedLeavesNoFile) {
    struct Case {
        int target;  // a rank, or -1 for mpirun itself
        int signal_number;
        const char* message;
    };
    std::vector<Case> cases = {
        {1, SIGKILL, "process rank 1 with PID"},
        {0, SIGTERM, "process rank 0 with PID"},
        {-1, SIGINT, ""},
    };
    if (has_unnamed_files(folder_ + "/run")) {
        cases.push_back({0, SIGKILL, "process rank 0 with PID"});
        cases.push_back({-1, SIGKILL, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target < 0 ? "mpirun" : "rank " + std::to_string(c.target)) + ", " +
                     strsignal(c.signal_number));
        // Once rank 0 has made its two outputs ready and every rank runs.
        std::vector<pid_t> ranks;
        const pid_t launcher = start_three_ranks("--mca odls_base_sigkill_timeout 3",
                                                 "--awgn 12 --threads 1 --max-seconds 60 --tsv out.tsv --svg out.svg", 2, ranks);
        ASSERT_GT(launcher, 0);
        ASSERT_EQ(ranks.size(), 3u);
        usleep(100000);  // into the point
        const std::vector<std::string> leftovers = open_mpi_leftovers(launcher);
        ASSERT_EQ(kill(c.target < 0 ? launcher : ranks[static_cast<size_t>(c.target)], c.signal_number), 0);
        int status;
        ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
        const std::string errors = read_file(folder_ + "/stderr");
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.signal_number << ": " << errors;
        if (c.target >= 0 || c.signal_number != SIGKILL)
            EXPECT_TRUE(WIFEXITED(status)) << c.signal_number << ": mpirun says why";
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.signal_number << ": " << errors;
        EXPECT_EQ(read_file(folder_ + "/stdout"), "") << c.signal_number;
        for (int k = 0; k < 3000 && !std::all_of(ranks.begin(), ranks.end(), gone); ++k) usleep(10000);
        EXPECT_TRUE(std::all_of(ranks.begin(), ranks.end(), gone)) << c.signal_number << ": a rank outlived mpirun";
        EXPECT_TRUE(files().empty()) << c.signal_number << ":" << names(files());
        ASSERT_EQ(system(("rm -rf '" + folder_ + "'/run/.??* '" + folder_ + "'/run/*").c_str()), 0);
        if (c.target < 0 && c.signal_number == SIGKILL)
            for (const std::string& leftover : leftovers) EXPECT_EQ(system(("rm -rf '" + leftover + "'").c_str()), 0);
    }
}

// A rank stopped (SIGSTOP) in the middle of a run holds no point beyond
// its time cap: rank 0 ends each point with what it merged, writes its file
// and its report while the rank is still stopped; once it goes on, the run
// ends well. (Were rank 0 to wait for it, the report would not come, and
// the test fails after a bound rather than hangs.)
TEST_F(MpiLab, ARankStoppedHoldsNoPointBeyondItsTimeCap) {
    std::vector<pid_t> ranks;
    const pid_t launcher = start_three_ranks("", "--awgn 11,12 --threads 1 --max-seconds 1 --tsv out.tsv", 1, ranks);
    ASSERT_GT(launcher, 0);
    ASSERT_EQ(ranks.size(), 3u);
    usleep(300000);  // into the first point, the rank holding blocks
    ASSERT_EQ(kill(ranks[2], SIGSTOP), 0);
    const std::string end_of_report = "--max-seconds and --max-frames count longer";
    for (int k = 0; k < 12000 && read_file(folder_ + "/stdout").find(end_of_report) == std::string::npos; ++k)
        usleep(10000);
    const std::string report = read_file(folder_ + "/stdout");
    const std::string rows = read_file(folder_ + "/run/out.tsv");
    ASSERT_EQ(kill(ranks[2], SIGCONT), 0);
    int status;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    EXPECT_NE(report.find(end_of_report), std::string::npos) << "no report while the rank was stopped: " << report;
    EXPECT_NE(rows.find("\nprogram\tmeasured\tmc\tawgn\t"), std::string::npos) << rows;
    EXPECT_EQ(occurrences(read_file(folder_ + "/stderr"), "censored at the time cap"), 2u)
        << read_file(folder_ + "/stderr");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << read_file(folder_ + "/stderr");
    EXPECT_EQ(files(), std::vector<std::string>{"out.tsv"});
}

}  // namespace
