// The built program with standard streams that fail or do not block: its
// output to /dev/full, a full disk, past the file size limit, closed, or to
// a pipe whose reader goes away; its input a folder or closed; input or
// output non-blocking. Lost output and unreadable input end the run with
// one line on standard error and status 1 (a reader gone: by SIGPIPE,
// quietly); a non-blocking stream is waited on and the run is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace {

const std::string PROMPT = "Saisir une chaine de caracteres:";
const std::string LONG_LINE(197, 'q');  // a transcript of 7.7 KB

// How the test plays the other end of the program's pipes.
enum class Driver {
    ALL_AT_ONCE,            // the input written and closed at once, the output read to its end
    AFTER_THE_PROMPT,       // the input written only once the prompt has come
    READER_GONE,            // the output's reader gone once the prompt has come, then the input
    SLOW_READER,            // the input after the prompt, the rest of the output read 300 ms later
};

struct StreamCase {
    const char* name;
    std::string input;
    std::function<void()> arrange;  // in the program's process, before it starts: 125 skips
    Driver driver;
    int status;       // -1: ended by `signal_number`
    int signal_number;
    const char* message;
    // What standard output (or the file it went to) must hold: the whole
    // transcript, up to the prompt, nothing, or its first bytes.
    enum Output { WHOLE, UP_TO_THE_PROMPT, NOTHING, FIRST_2048_BYTES } output;
};

void PrintTo(const StreamCase& stream_case, std::ostream* out) { *out << stream_case.name; }

void put_on(int descriptor, int opened) {
    if (opened < 0) _exit(125);
    dup2(opened, descriptor);
    close(opened);
}

void set_nonblocking(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// Named once in the test process, before any fork.
const std::string SIZE_LIMITED_FILE = "/tmp/ecc16-size-limited-output-" + std::to_string(getpid());

const StreamCase STREAM_CASES[] = {
    {"OutputToDevFull", "Ab\nabcd", [] { put_on(1, open("/dev/full", O_WRONLY)); }, Driver::ALL_AT_ONCE, 1, 0,
     "Impossible d'ecrire sur la sortie standard: disque plein\n\r", StreamCase::NOTHING},
    // A file system of 4 KB in a mount namespace of the program's own.
    {"OutputOnAFullDisk", LONG_LINE + "\nabcd",
     [] {
         if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount("tmpfs", "/mnt", "tmpfs", 0, "size=4k") != 0)
             _exit(125);
         put_on(1, open("/mnt/out", O_WRONLY | O_CREAT | O_TRUNC, 0600));
     },
     Driver::ALL_AT_ONCE, 1, 0, "Impossible d'ecrire sur la sortie standard: disque plein\n\r", StreamCase::NOTHING},
    // SIGXFSZ ignored, as a parent may leave it: the write fails with EFBIG.
    {"OutputPastTheFileSizeLimit", LONG_LINE + "\nabcd",
     [] {
         put_on(1, open(SIZE_LIMITED_FILE.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
         const rlimit limit = {2048, 2048};
         setrlimit(RLIMIT_FSIZE, &limit);
         signal(SIGXFSZ, SIG_IGN);
     },
     Driver::ALL_AT_ONCE, 1, 0, "Impossible d'ecrire sur la sortie standard: fichier trop grand\n\r",
     StreamCase::FIRST_2048_BYTES},
    {"OutputClosed", "Ab\nabcd", [] { close(1); }, Driver::ALL_AT_ONCE, 1, 0,
     "Impossible d'ecrire sur la sortie standard: sortie fermee\n\r", StreamCase::NOTHING},
    // As `ecc16 | head -c 10` while the line is typed.
    {"OutputToAPipeWhoseReaderHasGone", "Ab\nabcd", [] {}, Driver::READER_GONE, -1, SIGPIPE, "",
     StreamCase::UP_TO_THE_PROMPT},
    {"OutputToAPipeWhoseReaderHasGoneWithSigpipeIgnored", "Ab\nabcd", [] { signal(SIGPIPE, SIG_IGN); },
     Driver::READER_GONE, 1, 0, "Impossible d'ecrire sur la sortie standard: plus de lecteur\n\r",
     StreamCase::UP_TO_THE_PROMPT},
    {"OutputNonBlockingToASlowReader", LONG_LINE + "\nabcd",
     [] {
         fcntl(1, F_SETPIPE_SZ, 4096);
         set_nonblocking(1);
     },
     Driver::SLOW_READER, 0, 0, "", StreamCase::WHOLE},
    {"InputNonBlocking", "Ab\nabcd", [] { set_nonblocking(0); }, Driver::AFTER_THE_PROMPT, 0, 0, "",
     StreamCase::WHOLE},
    {"InputAFolder", "", [] { put_on(0, open("/tmp", O_RDONLY | O_DIRECTORY)); }, Driver::ALL_AT_ONCE, 1, 0,
     "Impossible de lire l'entree standard: c'est un dossier\n\r", StreamCase::UP_TO_THE_PROMPT},
    {"InputClosed", "", [] { close(0); }, Driver::ALL_AT_ONCE, 1, 0,
     "Impossible de lire l'entree standard: entree fermee\n\r", StreamCase::UP_TO_THE_PROMPT},
};

// Reads what comes from `descriptor` until `wanted` has come (empty: until
// the end), for 60 s at most.
bool read_until(int descriptor, std::string& output, const std::string& wanted) {
    const time_t deadline = time(nullptr) + 60;
    char chunk[4096];
    while (wanted.empty() || output.find(wanted) == std::string::npos) {
        pollfd watched = {descriptor, POLLIN, 0};
        if (time(nullptr) > deadline || poll(&watched, 1, 1000) < 0) return false;
        if (!(watched.revents & (POLLIN | POLLHUP))) continue;
        ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got <= 0) return wanted.empty();
        output.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

void write_all(int descriptor, const std::string& bytes) {
    signal(SIGPIPE, SIG_IGN);  // the program may have ended already
    for (size_t written = 0; written < bytes.size();) {
        ssize_t done = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (done <= 0) return;
        written += static_cast<size_t>(done);
    }
}

class StandardStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StandardStream, EndsAsItsStreamsAllow) {
    const StreamCase& stream_case = GetParam();
    const ProgramRun whole_run = run_program(stream_case.input);
    ASSERT_EQ(whole_run.exit_status, 0);
    char error_template[] = "/tmp/ecc16-error-XXXXXX";
    const int error_file = mkstemp(error_template);
    ASSERT_GE(error_file, 0);
    int to_program[2], from_program[2];
    ASSERT_EQ(pipe(to_program), 0);
    ASSERT_EQ(pipe(from_program), 0);

    const pid_t child = fork();
    if (child == 0) {
        dup2(to_program[0], 0);
        dup2(from_program[1], 1);
        dup2(error_file, 2);
        for (int descriptor : {to_program[0], to_program[1], from_program[0], from_program[1], error_file})
            close(descriptor);
        if (chdir(ECC16_BUILD_DIR) != 0) _exit(126);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it; the test ignores it
        stream_case.arrange();
        execl(ECC16_PROGRAM, ECC16_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    close(error_file);

    std::string output;
    switch (stream_case.driver) {
        case Driver::ALL_AT_ONCE:
            write_all(to_program[1], stream_case.input);
            close(to_program[1]);
            EXPECT_TRUE(read_until(from_program[0], output, ""));
            break;
        case Driver::AFTER_THE_PROMPT:
        case Driver::SLOW_READER:
            EXPECT_TRUE(read_until(from_program[0], output, PROMPT)) << output;
            write_all(to_program[1], stream_case.input);
            close(to_program[1]);
            if (stream_case.driver == Driver::SLOW_READER)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(read_until(from_program[0], output, ""));
            break;
        case Driver::READER_GONE:
            EXPECT_TRUE(read_until(from_program[0], output, PROMPT)) << output;
            close(from_program[0]);
            from_program[0] = -1;
            write_all(to_program[1], stream_case.input);
            close(to_program[1]);
            break;
    }
    if (from_program[0] >= 0) close(from_program[0]);

    int status = 0;
    const time_t deadline = time(nullptr) + 60;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (time(nullptr) > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(2000);
    }
    const std::string error_output = read_file(error_template);
    unlink(error_template);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
        GTEST_SKIP() << "the streams cannot be arranged so here (a mount namespace needs root)";

    if (stream_case.status >= 0) {
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, stream_case.status);
    } else {
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, stream_case.signal_number);
    }
    EXPECT_EQ(error_output, stream_case.message);
    const std::string& whole = whole_run.output;
    switch (stream_case.output) {
        case StreamCase::WHOLE: EXPECT_EQ(output, whole); break;
        case StreamCase::UP_TO_THE_PROMPT:
            EXPECT_EQ(output, whole.substr(0, whole.find(PROMPT) + PROMPT.size()));
            break;
        case StreamCase::NOTHING: EXPECT_EQ(output, ""); break;
        case StreamCase::FIRST_2048_BYTES:
            EXPECT_EQ(read_file(SIZE_LIMITED_FILE), whole.substr(0, 2048));
            unlink(SIZE_LIMITED_FILE.c_str());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardStream, ::testing::ValuesIn(STREAM_CASES),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
