// A terminal between a tmux pane and a program, for the tests of the
// colour query: runs the program on a pseudo-terminal of its own, of the
// pane's size, passes it the pane's keys and passes its output on to the
// pane, but takes the queries out of that output (XTGETTCAP's DCS + q ...
// ST, and DA1's CSI c) and answers them itself, as MODE says:
//   rgb     RGB as valid and Tc as not, then DA1, at once
//   none    neither capability, then DA1, at once
//   silent  nothing at all
//   late    as rgb, half a second late
//
//     answering_terminal MODE PROGRAM [ARGUMENT...]
//
// It ends with the program's status (128 + the signal that ended it).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

long long now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
}

bool write_all(int descriptor, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The answer to one query, or nothing.
std::string answer_to(const std::string& query, const std::string& mode) {
    if (query == "\x1b[c") return "\x1b[?62;22c";
    const bool rgb = query.find("524742") != std::string::npos;
    const std::string name = rgb ? "524742" : "5463";
    return std::string("\x1bP") + (rgb && mode != "none" ? "1" : "0") + "+r" + name + "\x1b\\";
}

// Takes the queries out of `output` (held from `pending` on when one may be
// cut at its end) and adds their answers to `answers`; returns what the
// pane is to see.
std::string take_queries(std::string& pending, const std::string& mode, std::string& answers) {
    std::string shown;
    size_t k = 0;
    while (k < pending.size()) {
        if (pending[k] != '\x1b') {
            shown += pending[k++];
            continue;
        }
        if (pending.compare(k, 4, "\x1bP+q") == 0) {
            const size_t end = pending.find("\x1b\\", k);
            if (end == std::string::npos) break;  // the rest is to come
            answers += answer_to(pending.substr(k, end + 2 - k), mode);
            k = end + 2;
        } else if (pending.compare(k, 3, "\x1b[c") == 0) {
            answers += answer_to("\x1b[c", mode);
            k += 3;
        } else if (pending.size() - k < 4) {
            break;  // too short to tell yet
        } else {
            shown += pending[k++];
        }
    }
    pending.erase(0, k);
    return shown;
}

}  // namespace

int main(int argument_count, char** arguments) {
    if (argument_count < 3) {
        fprintf(stderr, "usage: answering_terminal rgb|none|silent|late PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string mode = arguments[1];
    winsize size = {24, 80, 0, 0};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    termios pane_modes;
    const bool pane_is_terminal = tcgetattr(STDIN_FILENO, &pane_modes) == 0;
    int controller = -1;
    const pid_t program = forkpty(&controller, nullptr, pane_is_terminal ? &pane_modes : nullptr, &size);
    if (program < 0) {
        perror("answering_terminal: forkpty");
        return 1;
    }
    if (program == 0) {
        execvp(arguments[2], arguments + 2);
        perror("answering_terminal: exec");
        _exit(127);
    }
    if (pane_is_terminal) {
        termios raw = pane_modes;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    std::string pending, answers;
    long long answers_due_ms = -1;
    for (;;) {
        int wait_ms = -1;
        if (answers_due_ms >= 0) wait_ms = static_cast<int>(answers_due_ms > now_ms() ? answers_due_ms - now_ms() : 0);
        pollfd watched[2] = {{controller, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(watched, 2, wait_ms) < 0) continue;
        if (answers_due_ms >= 0 && now_ms() >= answers_due_ms) {
            write_all(controller, answers);
            answers.clear();
            answers_due_ms = -1;
        }
        char bytes[65536];
        if (watched[1].revents & POLLIN) {
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0) write_all(controller, std::string(bytes, static_cast<size_t>(got)));
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = read(controller, bytes, sizeof bytes);
            if (got <= 0) break;  // the program has gone
            pending.append(bytes, static_cast<size_t>(got));
            const size_t answered = answers.size();
            write_all(STDOUT_FILENO, take_queries(pending, mode, answers));
            if (mode == "silent") answers.clear();
            if (answers.size() > answered && answers_due_ms < 0)
                answers_due_ms = now_ms() + (mode == "late" ? 500 : 0);
        }
    }
    write_all(STDOUT_FILENO, pending);
    if (pane_is_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &pane_modes);
    int status = 0;
    waitpid(program, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
