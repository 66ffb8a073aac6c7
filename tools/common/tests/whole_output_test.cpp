// Outputs written whole or not at all: where the bytes of each kind of name
// end up, the failures and what they leave, several outputs at once, the
// signals that end the program while outputs are pending (SIGKILL too),
// the file size limit, and which names are one file. The whole suite runs
// twice: as the file systems here are, and without files of no name
// (without_unnamed_files.cpp).
#include "whole_output.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "temporary_files.h"

namespace {

using whole_output::PendingOutputs;
using whole_output::Terminal;

// lstat looks at the name itself. With stat the link would be followed and its target reported, so
// a link overwritten by a plain file could not be told from one kept. A missing name gives false.
bool is_link(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The error that writing `bytes` to `name` gives, or "" for none.
std::string failure_writing(const std::string& name, const std::string& bytes, Terminal terminal = Terminal::ALLOWED) {
    // Only whole_output::Error becomes text; an exception of another type goes on to the caller,
    // so it cannot pass for an expected message.
    try {
        whole_output::write_whole(name, bytes, terminal);
    } catch (const whole_output::Error& error) {
        return error.what();
    }
    return "";
}

// Runs `child` in a child process; returns its wait status.
int status_of_child(const std::function<int()>& child) {
    // fork copies stdio buffers that are not yet flushed. Emptying them first keeps a flush in the
    // child from printing the parent's text a second time.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Signals such as SIGQUIT and SIGABRT dump core by default; a limit of 0 keeps the
        // children that die of them from writing core files.
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // _exit skips static destructors, atexit handlers and the stdio flush, which belong to the
        // parent's test run. The child's return value becomes the exit status, so 0 stands for
        // success in the callers that look at it.
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The signals whose default action ends the process, as they are in this
// one: those a sanitizer or the test runner handles are left to them.
std::vector<int> ending_signals_at_their_default() {
    std::vector<int> numbers;
    for (int number = 1; number < NSIG; ++number) {
        switch (number) {
        // SIGKILL and SIGSTOP can be neither caught nor ignored. SIGCHLD, SIGCONT, SIGURG and
        // SIGWINCH do not end a process by default, and SIGTSTP, SIGTTIN and SIGTTOU stop it: a
        // stopped child would leave the parent's waitpid, called without WUNTRACED, waiting for
        // good.
        case SIGKILL: case SIGSTOP: case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH:
        case SIGTSTP: case SIGTTIN: case SIGTTOU:
            continue;
        }
        struct sigaction action;
        // With a null new action this only asks for the present one. It fails for numbers the C
        // library keeps for itself, which are passed over.
        if (sigaction(number, nullptr, &action) != 0) continue;
        // sa_handler may share its storage with sa_sigaction, so it is compared only when
        // SA_SIGINFO is clear.
        if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL) numbers.push_back(number);
    }
    return numbers;
}

// Every case builds the same files and links in a folder of its own, so no case sees what another
// wrote. It then checks the bytes, the links and the list of entries.
TEST(WholeOutput, EachKindOfNameGetsTheBytesWhereItLeads) {
    const struct {
        const char* name;
        const char* output;   // the name given, in the folder
        const char* written;  // where the bytes must be
    } cases[] = {
        {"a new file", "new.txt", "new.txt"},
        {"a file replaced", "old.txt", "old.txt"},
        {"a link to a file: its target", "link", "target.txt"},
        {"a link to no file yet, from its own folder", "sub/dangling", "made.txt"},
        {"a link to a link", "chain", "target.txt"},
        {"a relative name with dots", "sub/../old.txt", "old.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        write_file(folder / "old.txt", "earlier");
        write_file(folder / "target.txt", "earlier");
        mkdir((folder / "sub").c_str(), 0755);
        ASSERT_EQ(symlink("target.txt", (folder / "link").c_str()), 0);
        ASSERT_EQ(symlink("link", (folder / "chain").c_str()), 0);
        // The target of a relative link counts from the folder the link is in, so sub/dangling
        // leads to made.txt beside old.txt. Resolving it from anywhere else would put the file in
        // the wrong folder.
        ASSERT_EQ(symlink("../made.txt", (folder / "sub/dangling").c_str()), 0);
        const std::vector<std::string> before = folder.entries();
        EXPECT_EQ(failure_writing(folder / c.output, "bytes"), "");
        EXPECT_EQ(read_file(folder / c.written), "bytes");
        // A rename onto the name of a link would replace the link by a plain file, so all three
        // must still be links whichever name was written.
        EXPECT_TRUE(is_link(folder / "link") && is_link(folder / "chain") && is_link(folder / "sub/dangling"));
        std::vector<std::string> expected = before;
        // Only new.txt and made.txt are absent beforehand, so the list gains one name in those two
        // cases and must stay as it was in the other four.
        if (std::find(before.begin(), before.end(), c.written) == before.end()) expected.push_back(c.written);
        // The lists are compared in order, so the name appended at the end has to move to its
        // sorted place.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.entries(), expected) << "no temporary file left";
    }
}

TEST(WholeOutput, ANewFileHasThePermissionsOfAnyNewFile) {
    TemporaryFolder folder;
    // A mask of 027 turns the usual 0666 into 0666 & ~027 = 0640. A file left with the 0600 of a
    // private temporary file would fail the check. The mask belongs to the whole process, so the
    // old one is put back right after the write.
    const mode_t mask = umask(027);
    EXPECT_EQ(failure_writing(folder / "new.txt", "bytes"), "");
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat((folder / "new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A descriptor of this process named as output is written through itself,
// at its offset: what was written there before stays.
TEST(WholeOutput, DescriptorsOfThisProcessAreWrittenThroughThemselves) {
    TemporaryFolder folder;
    for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        SCOPED_TRACE(prefix);
        // O_TRUNC starts the second prefix from an empty file at offset 0, as the first one was.
        const int report = open((folder / "report").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // These seven bytes move the offset to 7, so the output has to land after them. Opening
        // the file afresh through its /proc name would start at offset 0 and overwrite "report\n".
        ASSERT_EQ(write(report, "report\n", 7), 7);
        EXPECT_EQ(failure_writing(prefix + std::to_string(report), "bytes"), "");
        EXPECT_EQ(read_file(folder / "report"), "report\nbytes");
        // A seek by 0 only reports the offset: 7 + 5 = 12 shows that the bytes went through this
        // very descriptor, since a separate opening would have left it at 7.
        EXPECT_EQ(lseek(report, 0, SEEK_CUR), 12);
        close(report);

        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        // Nobody reads yet, but the 16 bytes fit in the pipe's buffer, so the write does not block
        // this single thread.
        EXPECT_EQ(failure_writing(prefix + std::to_string(pipe_ends[1]), "through the pipe"), "");
        close(pipe_ends[1]);
        // The zeroed buffer supplies the terminator that EXPECT_STREQ needs, as the pipe carries
        // only the 16 characters.
        char buffer[64] = {};
        EXPECT_EQ(read(pipe_ends[0], buffer, sizeof buffer), 16);
        EXPECT_STREQ(buffer, "through the pipe");
        close(pipe_ends[0]);

        // The file itself could be opened for writing, but the descriptor named is for reading
        // only. The expected EBADF shows that the descriptor was used as it is, and the report
        // must keep its contents.
        const int read_only = open((folder / "report").c_str(), O_RDONLY);
        EXPECT_EQ(failure_writing(prefix + std::to_string(read_only), "bytes"),
                  "cannot write " + prefix + std::to_string(read_only) + ": Bad file descriptor");
        close(read_only);
        EXPECT_EQ(read_file(folder / "report"), "report\nbytes");
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"report"});
}

TEST(WholeOutput, StandardOutputAndDevicesAndPipesAreWrittenDirectly) {
    TemporaryFolder folder;
    // "-" and /dev/stdout, with standard output on a file for the while.
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        // Text still in the stdout buffer has to leave before descriptor 1 is turned to the file,
        // or it could end up among the bytes checked below.
        fflush(stdout);
        const int kept = dup(STDOUT_FILENO);
        const int file = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
        // The result is kept and checked only once standard output is back: a failing expectation
        // prints its message there, and that would go into the file.
        const std::string failure = failure_writing(name, "to standard output");
        dup2(kept, STDOUT_FILENO);
        close(kept);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(read_file(folder / "stdout"), "to standard output");
    }
    EXPECT_EQ(failure_writing("/dev/null", "nothing"), "");
    struct stat status;
    // A rename over the name would have left a regular file in its place; /dev/null must still be
    // a character device.
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::string from_fifo;
    // Opening a FIFO for writing normally blocks until a reader opens it, so the reader needs its
    // own thread. The join waits for its store to from_fifo before the string is compared.
    std::thread reader([&] { from_fifo = read_file(folder / "fifo"); });
    EXPECT_EQ(failure_writing(folder / "fifo", "through the fifo"), "");
    reader.join();
    EXPECT_EQ(from_fifo, "through the fifo");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"fifo", "stdout"}));
}

TEST(WholeOutput, FailuresSayWhyAndLeaveEverythingAsItWas) {
    TemporaryFolder folder;
    mkdir((folder / "folder").c_str(), 0755);
    write_file(folder / "file", "earlier");
    // The two links lead to each other, so following either never reaches a file and ends in
    // ELOOP.
    ASSERT_EQ(symlink("loop2", (folder / "loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (folder / "loop2").c_str()), 0);
    // A pseudo-terminal gives the cases a real terminal name even when the tests run without one.
    // O_NOCTTY keeps it from becoming the controlling terminal, and unlockpt is needed before its
    // other side can be opened by name.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string terminal_name = ptsname(terminal);
    // The messages say "cannot create" where the folder of the name cannot be reached, and "cannot
    // write" for the rest. An empty message means that the write must succeed, as on the terminal
    // when terminals are allowed.
    const struct {
        const char* name;
        std::string output;
        Terminal terminal;
        std::string message;
    } cases[] = {
        {"a folder", folder / "folder", Terminal::ALLOWED, "cannot write " + (folder / "folder") + ": it is a folder"},
        {"a missing folder", folder / "none/x", Terminal::ALLOWED,
         "cannot create " + (folder / "none/x") + ": No such file or directory"},
        {"a file taken for a folder", folder / "file/x", Terminal::ALLOWED,
         "cannot create " + (folder / "file/x") + ": Not a directory"},
        {"a loop of links", folder / "loop1", Terminal::ALLOWED,
         "cannot write " + (folder / "loop1") + ": Too many levels of symbolic links"},
        {"no name", "", Terminal::ALLOWED, "cannot write '': No such file or directory"},
        {"a full device", "/dev/full", Terminal::ALLOWED, "cannot write /dev/full: No space left on device"},
        {"a terminal refused", terminal_name, Terminal::REFUSED, "cannot write " + terminal_name + ": it is a terminal"},
        {"a terminal allowed", terminal_name, Terminal::ALLOWED, ""},
    };
    // Taken once for all the cases, since none of them, not even the one that succeeds, may add or
    // remove an entry.
    const std::vector<std::string> before = folder.entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_writing(c.output, "bytes", c.terminal), c.message);
        EXPECT_EQ(folder.entries(), before);
        EXPECT_EQ(read_file(folder / "file"), "earlier");
    }
    // The controlling side stays open until here because the terminal's name is usable only while
    // it is.
    close(terminal);
}

TEST(WholeOutput, SeveralOutputsAreRenamedOnlyOnceAllAreWritten) {
    TemporaryFolder folder;
    const std::string tsv = folder / "rows.tsv", svg = folder / "plot.svg";
    // Puts both targets back to their earlier contents, so that each of the four rounds below can
    // tell a kept file from a replaced one.
    auto start = [&] {
        write_file(tsv, "earlier rows");
        write_file(svg, "earlier plot");
    };
    const std::vector<std::string> entries = {"plot.svg", "rows.tsv"};

    start();
    {
        PendingOutputs outputs;
        // open returns the number by which later writes pick their output, so the parts of several
        // outputs can come in any order; here rows gets two parts that must be joined.
        const size_t rows = outputs.open(tsv), plot = outputs.open(svg);
        outputs.write(rows, "rows ");
        outputs.write(rows, "in two parts");
        outputs.write(plot, "plot");
        EXPECT_EQ(read_file(tsv), "earlier rows") << "nothing renamed before commit";
        EXPECT_EQ(folder.entries().size(), has_unnamed_files(folder / ".") ? 2u : 4u)
            << "two temporary files, of no name or beside their targets";
        outputs.commit();
    }
    EXPECT_EQ(read_file(tsv), "rows in two parts");
    EXPECT_EQ(read_file(svg), "plot");
    EXPECT_EQ(folder.entries(), entries);

    // Left without commit: the targets stay, the temporary files go.
    start();
    {
        // The set must be destroyed before the checks, hence the inner block: it is the destructor
        // that drops the temporary files.
        PendingOutputs outputs;
        outputs.write(outputs.open(tsv), "rows");
        outputs.write(outputs.open(svg), "plot");
    }
    EXPECT_EQ(read_file(tsv), "earlier rows");
    EXPECT_EQ(read_file(svg), "earlier plot");
    EXPECT_EQ(folder.entries(), entries);

    // One output that cannot be written: the other is not renamed either.
    start();
    {
        PendingOutputs outputs;
        // /dev/full refuses the bytes during write, not at commit. The exception leaves the set
        // uncommitted, and rows.tsv, though its new text was taken, has to stay as it was.
        const size_t rows = outputs.open(tsv), full = outputs.open("/dev/full");
        outputs.write(rows, "rows");
        EXPECT_THROW(outputs.write(full, "plot"), whole_output::Error);
    }
    EXPECT_EQ(read_file(tsv), "earlier rows");
    EXPECT_EQ(folder.entries(), entries);

    // A rename that fails (the target turned into a folder meanwhile): the
    // error says so, and no temporary file stays.
    start();
    // plot.svg has to be out of the way for the mkdir below to take its name while the output is
    // pending.
    unlink(svg.c_str());
    {
        PendingOutputs outputs;
        // The output that will fail is opened first, so rows.tsv is the one that must still hold
        // its earlier rows when commit gives up.
        outputs.write(outputs.open(svg), "plot");
        outputs.write(outputs.open(tsv), "rows");
        mkdir(svg.c_str(), 0755);
        try {
            outputs.commit();
            ADD_FAILURE() << "the commit succeeded";
        } catch (const whole_output::Error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + svg + ": Is a directory");
        }
    }
    EXPECT_EQ(read_file(tsv), "earlier rows");
    // plot.svg is still listed, now as a folder, so the names are the same as before and any
    // temporary file would show as an extra one.
    EXPECT_EQ(folder.entries(), entries);
}

// Every signal whose default action ends the program, raised while two
// outputs are pending (one written, one not), removes both temporary files
// and still ends the program as that signal.
TEST(WholeOutput, EveryEndingSignalRemovesEveryPendingTemporaryFile) {
    const std::vector<int> signals = ending_signals_at_their_default();
    // Guards against a list cut short, with which the loop below would pass while testing little
    // or nothing.
    EXPECT_GE(signals.size(), 20u);
    for (int number : signals) {
        SCOPED_TRACE(strsignal(number));
        // The folder is the parent's to remove: the child ends by the signal or by _exit, so it
        // does not run this destructor.
        TemporaryFolder folder;
        write_file(folder / "old.txt", "earlier");
        const int status = status_of_child([&] {
            PendingOutputs outputs;
            outputs.write(outputs.open(folder / "old.txt"), "bytes");
            // Opened but never written, so that a temporary file still empty is covered as well as
            // one with bytes in it.
            outputs.open(folder / "new.txt");
            raise(number);
            // Reached only if raise comes back, which the check of WIFSIGNALED then reports as a
            // failure.
            return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.txt"});
        EXPECT_EQ(read_file(folder / "old.txt"), "earlier");
    }
}

// A child process that opens and writes outputs (`pending`) and waits,
// its outputs pending, to be signalled; returns once it waits.
pid_t child_with_pending_outputs(const std::function<void()>& pending) {
    // The pipe tells the parent when the outputs are pending. Without it the signal could arrive
    // before they are opened, and the test would pass without having tried anything.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        pending();
        if (write(ready[1], "r", 1) != 1) _exit(3);
        // pause returns only after a handler has run and returned. The child then exits with 0,
        // which the callers see as not having died of the signal.
        pause();
        _exit(0);
    }
    // With its own writing end closed, the parent's read meets end of file if the child dies
    // before it is ready, or if fork failed. It then returns 0 bytes and the result is -1 instead
    // of a wait without end.
    close(ready[1]);
    char byte;
    const bool waits = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return waits ? pid : -1;
}

TEST(WholeOutput, ASignalFromOutsideRemovesTheTemporaryFilesOfEverySetAlive) {
    TemporaryFolder folder;
    const pid_t pid = child_with_pending_outputs([&] {
        // Static, because the lambda returns before the child pauses: a local set would be
        // destroyed, and its temporary files removed, before the signal came.
        static PendingOutputs outer;
        outer.write(outer.open(folder / "outer.txt"), "outer");
        {
            // This set is gone before the signal. Its end must neither disturb the outer set,
            // still pending, nor keep the next one from being cleaned up, and its file must not
            // appear in the count of 2 below.
            PendingOutputs inner;
            inner.open(folder / "gone.txt");
        }
        static PendingOutputs inner;
        inner.open(folder / "inner.txt");
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(folder.entries().size(), has_unnamed_files(folder / ".") ? 0u : 2u)
        << "the two temporary files, of no name or hidden, before the signal";
    kill(pid, SIGTERM);
    int status = 0;
    // The folder may be looked at only after the child has ended, since kill returns without
    // waiting for the files to be removed.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

// SIGKILL, which no program can act on, in the middle of writing two
// outputs (a file replaced, one made): where the file system has files of
// no name (ext4, tmpfs), nothing is left but the file as it was; without
// them, the two hidden temporary files stay, the one thing left out.
TEST(WholeOutput, SigkillInTheMiddleLeavesNoFileWhereTheFileSystemHasFilesOfNoName) {
    // The two are often on different file systems, so both are tried; one that is missing or not
    // writable is passed over.
    for (const char* base : {"/tmp", "/dev/shm"}) {
        if (access(base, W_OK) != 0) continue;
        TemporaryFolder folder("whole-output", base);
        const bool unnamed = has_unnamed_files(folder / ".");
        SCOPED_TRACE(std::string(base) + (unnamed ? ", with files of no name" : ", without files of no name"));
        write_file(folder / "old.txt", "earlier");
        const pid_t pid = child_with_pending_outputs([&] {
            // Static for the same reason as in the test before: the set has to be alive while the
            // child waits.
            static PendingOutputs outputs;
            const size_t replaced = outputs.open(folder / "old.txt"), made = outputs.open(folder / "new.txt");
            outputs.write(replaced, "half of the ");
            outputs.write(made, "half of the ");
        });
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(read_file(folder / "old.txt"), "earlier");
        std::vector<std::string> left = folder.entries();
        // Without files of no name, old.txt and two temporary files make 3. new.txt may not be
        // among them, as nothing was committed; the count of names starting with a dot confirms
        // it.
        EXPECT_EQ(left.size(), unnamed ? 1u : 3u);
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& name) { return name[0] == '.'; }),
                  unnamed ? 0 : 2);
    }
}

// A signal ignored, or handled by the program itself, stays so while
// outputs are pending and after; the others get back their default action.
TEST(WholeOutput, SignalsIgnoredOrHandledStaySoAndTheRestGetTheirActionBack) {
    TemporaryFolder folder;
    // A child process keeps the changed signal actions away from the test runner, and turns a
    // signal that wrongly ends the program into a status that can be checked.
    const int status = status_of_child([&] {
        // Static, so that the handler can reach it without a capture: signal takes a plain
        // function pointer. volatile sig_atomic_t is the type that a handler may store to.
        static volatile sig_atomic_t handled = 0;
        // These actions are set before the set of outputs exists, because it has to find them in
        // place and leave them alone.
        signal(SIGINT, SIG_IGN);
        signal(SIGPIPE, SIG_IGN);
        signal(SIGUSR1, [](int) { handled = 1; });
        {
            PendingOutputs outputs;
            outputs.write(outputs.open(folder / "out.txt"), "bytes");
            // raise returns only once the signal has been dealt with, so a set that had taken over
            // any of the three would end the child here, before the commit.
            raise(SIGINT);
            raise(SIGPIPE);
            raise(SIGUSR1);
            outputs.commit();
        }
        struct sigaction interrupt, broken_pipe, user, terminate;
        sigaction(SIGINT, nullptr, &interrupt);
        sigaction(SIGPIPE, nullptr, &broken_pipe);
        sigaction(SIGUSR1, nullptr, &user);
        sigaction(SIGTERM, nullptr, &terminate);
        // handled shows that the program's own handler ran while the output was pending. SIGTERM,
        // left at its default before, stands for the signals that must be given back.
        return handled == 1 && interrupt.sa_handler == SIG_IGN && broken_pipe.sa_handler == SIG_IGN &&
                       user.sa_handler != SIG_DFL && user.sa_handler != SIG_IGN && terminate.sa_handler == SIG_DFL
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(folder / "out.txt"), "bytes");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST(WholeOutput, TheFileSizeLimitIsAWriteError) {
    TemporaryFolder folder;
    // Four times the limit of 1024 bytes set below, so the write cannot fit.
    const std::string big(4096, 'x');
    const struct {
        const char* name;
        std::string output;
        std::string message;
    } cases[] = {
        {"a file", folder / "big.txt", "cannot write " + (folder / "big.txt") + ": File too large"},
        {"standard output", "-", "cannot write standard output: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hard limit is lowered too, and an unprivileged process cannot raise it again, so
        // this is done in a child.
        const int status = status_of_child([&] {
            const int file = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, STDOUT_FILENO);
            const rlimit one_kilobyte = {1024, 1024};
            setrlimit(RLIMIT_FSIZE, &one_kilobyte);
            return failure_writing(c.output, big) == c.message ? 0 : 1;
        });
        // Going past the limit also raises SIGXFSZ, whose default action ends the process. A
        // normal exit with 0 shows that the program got the error message instead of dying of the
        // signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The child made this file for its redirected standard output. With it removed, the empty
        // list means that neither big.txt nor a temporary file was left.
        unlink((folder / "stdout").c_str());
        EXPECT_EQ(folder.entries(), std::vector<std::string>{});
    }
}

TEST(WholeOutput, NamesOfOneFileAreTold) {
    TemporaryFolder folder;
    write_file(folder / "a", "a");
    write_file(folder / "b", "b");
    mkdir((folder / "sub").c_str(), 0755);
    ASSERT_EQ(symlink("a", (folder / "link").c_str()), 0);
    ASSERT_EQ(link((folder / "a").c_str(), (folder / "hard").c_str()), 0);
    ASSERT_EQ(symlink("../new", (folder / "sub/dangling").c_str()), 0);
    // Neither new nor other is ever made, so those pairs have no inode to compare and must be told
    // apart by the place where the file would be. sub/dangling leads to that same place as new.
    // The hard link, in contrast, is matched to a by the file itself.
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"a", "a", true},          {"a", "./a", true},      {"a", "link", true},
        {"link", "a", true},       {"a", "hard", true},     {"a", "b", false},
        {"new", "./new", true},    {"new", "sub/../new", true}, {"sub/dangling", "new", true},
        {"a", "new", false},       {"new", "other", false}, {"a", "none/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        EXPECT_EQ(whole_output::same_file(folder / c.first, folder / c.second), c.same);
    }
    EXPECT_TRUE(whole_output::same_file("-", "/dev/stdout"));
    EXPECT_TRUE(whole_output::same_file("-", "/proc/self/fd/1"));
    // Written through standard output itself, in the place of what the
    // program prints there: its names alone, not another of its file.
    for (const char* name : {"-", "/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"})
        EXPECT_TRUE(whole_output::written_through_standard_output(name)) << name;
    // The question is about the name, not about where the stream goes: /dev/stderr is refused even
    // when both streams lead to one terminal.
    for (const std::string& name : {std::string("/dev/stderr"), std::string("/dev/fd/2"), std::string("/dev/null"),
                                    folder / "a", folder / "link", std::string("")})
        EXPECT_FALSE(whole_output::written_through_standard_output(name)) << name;
    // A file yet to be made still has an identity through its folder, but here the folder is
    // missing too, so there is none.
    EXPECT_FALSE(whole_output::identity_of_name(folder / "none/a").has_value());
    EXPECT_TRUE(whole_output::identity_of_name(folder / "a")->regular);
    // A folder does have an identity; only its regular flag sets it apart from a file.
    EXPECT_FALSE(whole_output::identity_of_name(folder / "sub")->regular);
}

// Outputs that cannot be written together, with standard output and
// standard error on files of the folder or elsewhere: two names of one
// file, and a file of one of the streams named otherwise than as that
// stream (replaced, or written through another descriptor).
TEST(WholeOutput, OutputsThatClashWithEachOtherOrWithTheStreamsAreTold) {
    TemporaryFolder folder;
    for (const char* name : {"a", "out", "log"}) write_file(folder / name, "");
    ASSERT_EQ(symlink("out", (folder / "link").c_str()), 0);
    ASSERT_EQ(link((folder / "out").c_str(), (folder / "hard").c_str()), 0);
    ASSERT_EQ(link((folder / "a").c_str(), (folder / "hard_a").c_str()), 0);
    mkdir((folder / "sub").c_str(), 0755);
    // A second opening of out has an offset of its own, so writing through it would overwrite what
    // standard output puts in the file. It stays open through the loop, as its number is part of
    // the name tested.
    const int other_descriptor = open((folder / "out").c_str(), O_WRONLY);
    ASSERT_GE(other_descriptor, 0);
    const std::string other = "/dev/fd/" + std::to_string(other_descriptor);
    const std::string on_stdout = " is the file standard output goes to; one of the two would be lost";
    const std::string on_stderr = " is the file standard error goes to; one of the two would be lost";
    // An empty clash means that the outputs may go together. "-" and /dev/stdout are each allowed
    // alone but not as a pair, and the same file out is harmless once standard output goes
    // elsewhere.
    const struct {
        const char* name;
        std::vector<whole_output::NamedOutput> outputs;
        const char *stdout_to, *stderr_to;  // files of the folder, or nullptr: /dev/null
        std::string clash;
    } cases[] = {
        {"the file of standard output", {{"--tsv", folder / "out"}}, "out", nullptr,
         "--tsv '" + (folder / "out") + "'" + on_stdout},
        {"by another path", {{"--tsv", folder / "sub/../out"}}, "out", nullptr,
         "--tsv '" + (folder / "sub/../out") + "'" + on_stdout},
        {"by a link", {{"--svg", folder / "link"}}, "out", nullptr, "--svg '" + (folder / "link") + "'" + on_stdout},
        {"by a hard link", {{"--tsv", folder / "hard"}}, "out", nullptr, "--tsv '" + (folder / "hard") + "'" + on_stdout},
        {"through another descriptor", {{"--tsv", other}}, "out", nullptr, "--tsv '" + other + "'" + on_stdout},
        {"the file of standard error", {{"--tsv", folder / "log"}}, nullptr, "log",
         "--tsv '" + (folder / "log") + "'" + on_stderr},
        {"the second of two outputs", {{"--tsv", folder / "a"}, {"--svg", folder / "log"}}, "out", "log",
         "--svg '" + (folder / "log") + "'" + on_stderr},
        {"two names of one file", {{"--tsv", folder / "a"}, {"--svg", folder / "hard_a"}}, nullptr, nullptr,
         "--tsv '" + (folder / "a") + "' and --svg '" + (folder / "hard_a") + "' are the same file; one of the two would be lost"},
        {"two for standard output", {{"--tsv", "-"}, {"--svg", "/dev/stdout"}}, "out", nullptr,
         "--tsv '-' and --svg '/dev/stdout' are the same file; one of the two would be lost"},
        {"standard output as -", {{"--tsv", "-"}}, "out", nullptr, ""},
        {"standard output by its names", {{"--tsv", "/dev/stdout"}, {"--svg", "/dev/stderr"}}, "out", "log", ""},
        {"standard output through its descriptor", {{"--tsv", "/proc/self/fd/1"}}, "out", nullptr, ""},
        {"other files", {{"--tsv", folder / "a"}, {"--svg", folder / "new"}}, "out", "log", ""},
        {"the streams elsewhere", {{"--tsv", folder / "out"}, {"--svg", folder / "log"}}, nullptr, nullptr, ""},
        {"a device", {{"--tsv", "/dev/null"}}, nullptr, nullptr, ""},
        {"a folder, told when opened", {{"--tsv", folder / "sub"}}, "out", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Buffered text has to go to the real streams before they are turned to the files of the
        // case.
        fflush(nullptr);
        const int kept_stdout = dup(STDOUT_FILENO), kept_stderr = dup(STDERR_FILENO);
        auto point = [&](int stream, const char* to) {
            // The string made by folder / to lives until the end of the full expression, so its
            // c_str() is still valid while open runs.
            const int file = open(to == nullptr ? "/dev/null" : (folder / to).c_str(), O_WRONLY);
            dup2(file, stream);
            // dup2 has made the stream a copy, so this number is not needed; left open, such
            // descriptors would pile up over the cases.
            close(file);
        };
        point(STDOUT_FILENO, c.stdout_to);
        point(STDERR_FILENO, c.stderr_to);
        // Kept until both streams are back, since a failure reported now would go into a file of
        // the folder or to /dev/null.
        const std::string clash = whole_output::clash_among(c.outputs);
        dup2(kept_stdout, STDOUT_FILENO);
        dup2(kept_stderr, STDERR_FILENO);
        close(kept_stdout);
        close(kept_stderr);
        EXPECT_EQ(clash, c.clash);
    }
    close(other_descriptor);
}

}  // namespace
