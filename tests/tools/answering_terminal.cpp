// A terminal between a tmux pane and a program, for the tests of the
// colour query: runs the program on a pseudo-terminal of its own, of the
// pane's size, passes it the pane's keys and passes its output on to the
// pane, but takes the queries out of that output (XTGETTCAP's DCS + q ...
// ST, and DA1's CSI c) and answers them as its script says. The script is
// a file of pieces, one a line, each "MS HEX": the bytes in hexadecimal,
// sent MS milliseconds after the query came (an empty file: no answer at
// all). The pieces are written as the program takes them, so that a long
// answer holds nothing else up.
//
//     answering_terminal SCRIPT PROGRAM [ARGUMENT...]
//
// It ends with the program's status (128 + the signal that ended it).
#include <errno.h>
#include <fcntl.h>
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

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

struct Piece {
    long long after_ms;
    std::string bytes;
};

bool read_script(const char* path, std::vector<Piece>& pieces) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        Piece piece;
        std::string hex;
        if (!(fields >> piece.after_ms)) continue;
        fields >> hex;
        for (size_t k = 0; k + 1 < hex.size(); k += 2)
            piece.bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        pieces.push_back(piece);
    }
    return true;
}

// Takes the queries out of `pending` (held from where one may be cut at
// its end); returns what the pane is to see, and whether the query was
// there (its last part, DA1's request).
std::string take_queries(std::string& pending, bool* asked) {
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
            k = end + 2;
        } else if (pending.compare(k, 3, "\x1b[c") == 0) {
            *asked = true;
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
    std::vector<Piece> script;
    if (argument_count < 3 || !read_script(arguments[1], script)) {
        fprintf(stderr, "usage: answering_terminal SCRIPT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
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
    fcntl(controller, F_SETFL, fcntl(controller, F_GETFL) | O_NONBLOCK);
    if (pane_is_terminal) {
        termios raw = pane_modes;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    std::string pending, to_program;
    long long asked_at_ms = -1;
    size_t next_piece = 0;
    for (;;) {
        int wait_ms = -1;
        if (asked_at_ms >= 0 && next_piece < script.size()) {
            const long long due_ms = asked_at_ms + script[next_piece].after_ms;
            wait_ms = static_cast<int>(due_ms > now_ms() ? due_ms - now_ms() : 0);
        }
        pollfd watched[2] = {{controller, static_cast<short>(POLLIN | (to_program.empty() ? 0 : POLLOUT)), 0},
                             {STDIN_FILENO, POLLIN, 0}};
        if (poll(watched, 2, wait_ms) < 0) continue;
        while (asked_at_ms >= 0 && next_piece < script.size() &&
               now_ms() >= asked_at_ms + script[next_piece].after_ms)
            to_program += script[next_piece++].bytes;
        char bytes[65536];
        if (watched[1].revents & POLLIN) {
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0) to_program.append(bytes, static_cast<size_t>(got));
        }
        if (!to_program.empty()) {
            const ssize_t written = write(controller, to_program.data(), to_program.size());
            if (written > 0) to_program.erase(0, static_cast<size_t>(written));
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = read(controller, bytes, sizeof bytes);
            if (got == 0 || (got < 0 && errno != EAGAIN)) break;  // the program has gone
            if (got < 0) continue;
            pending.append(bytes, static_cast<size_t>(got));
            bool asked = false;
            write_all(STDOUT_FILENO, take_queries(pending, &asked));
            if (asked && asked_at_ms < 0) asked_at_ms = now_ms();
        }
    }
    write_all(STDOUT_FILENO, pending);
    if (pane_is_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &pane_modes);
    int status = 0;
    waitpid(program, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
