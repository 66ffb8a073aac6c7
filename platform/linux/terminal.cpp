// Which standard streams are terminals, the terminal's modes while the
// program runs, and their restoration on every way out.
//
// Input (when standard input is a terminal): no line discipline and no echo,
// so the program sees every key as it is typed and draws its own echo as
// DOS does; Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals. Output
// (when standard output is a terminal): LF is sent as a plain line feed, as
// on DOS, instead of CR LF.
//
// The title that the program set (titles.cpp) is given back with them.
//
// The saved modes are put back at the normal end, on every signal whose
// default action ends the process (SIGINT, SIGTERM, SIGHUP, a crash signal,
// SIGUSR1, SIGALRM, SIGXFSZ, a real-time signal...), which then ends it as
// that signal would, around a suspension (Ctrl-Z), and at any other exit()
// (a library that ends the process, as Xlib does when the X server goes
// away).
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

static termios saved_input_modes;
static termios saved_output_modes;
static volatile sig_atomic_t input_modes_saved;
static volatile sig_atomic_t output_modes_saved;
static const char* volatile restore_sequence;
static const char* volatile title_sequence;
// The program's own name, then the earlier title taken from the stack
// where the terminal keeps one (xterm's CSI 23 t; others ignore it).
static const char GIVE_BACK_TITLE[] = "\x1b]2;ecc16\x07\x1b[23;0t";
static volatile sig_atomic_t taken_over;  // set from take-over to restoration
static volatile sig_atomic_t resumptions;

static int terminal_answers[3] = {-1, -1, -1};  // -1 not yet asked, then 0 or 1

bool stream_is_terminal(int descriptor) {
    int& answer = terminal_answers[descriptor];
    if (answer < 0) answer = isatty(descriptor) ? 1 : 0;
    return answer == 1;
}

void stream_is_terminal_for_tests(int descriptor, int as_terminal) { terminal_answers[descriptor] = as_terminal; }

static void apply_modes() {
    taken_over = 1;
    if (input_modes_saved) {
        termios modes = saved_input_modes;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    if (output_modes_saved) {
        // Read again: input and output may be the same terminal.
        termios modes;
        if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
            modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET);
            tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
        }
    }
}

void terminal_set_restore_sequence(const char* sequence) { restore_sequence = sequence; }
void terminal_set_title_sequence(const char* sequence) { title_sequence = sequence; }
bool terminal_taken_over() { return taken_over != 0; }

// Async-signal-safe.
static void write_to_terminal(const char* text) {
    if (text == nullptr || !isatty(STDOUT_FILENO)) return;
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

// Async-signal-safe: only write and tcsetattr.
void terminal_restore() {
    // The title stack is popped once for each push.
    const bool held = taken_over != 0;
    taken_over = 0;
    write_to_terminal(restore_sequence);
    if (held && title_sequence != nullptr) write_to_terminal(GIVE_BACK_TITLE);
    if (output_modes_saved) tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved_output_modes);
    if (input_modes_saved) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_input_modes);
}

static void end_by_signal(int signal_number) {
    if (signal_number == SIGINT && isatty(STDOUT_FILENO)) {
        // DOS shows the break as ^C and a new line.
        ssize_t ignored = write(STDOUT_FILENO, "^C\r\n", 4);
        (void)ignored;
    }
    terminal_restore();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Without SA_RESTART, so that a resumption ends the wait for input.
static void take_suspension(void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

static void suspend(int) {
    terminal_restore();
    signal(SIGTSTP, SIG_DFL);
    // Blocked while its handler runs: let it stop the process now.
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
    raise(SIGTSTP);
    // Resumed.
    take_suspension(suspend);
    apply_modes();
    write_to_terminal(title_sequence);
    resumptions = resumptions + 1;
}

unsigned terminal_resumptions() { return static_cast<unsigned>(resumptions); }

// Once restored, the terminal is left alone: the screen's restore
// sequence must not run twice.
static void restore_at_exit() {
    if (taken_over) terminal_restore();
}

// A signal that the program was started with ignored (SIGHUP under nohup,
// SIGINT and SIGTSTP from a shell without job control) stays ignored.
static void catch_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void terminal_take_over() {
    if (stream_is_terminal(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_input_modes) == 0)
        input_modes_saved = 1;
    if (stream_is_terminal(STDOUT_FILENO) && tcgetattr(STDOUT_FILENO, &saved_output_modes) == 0)
        output_modes_saved = 1;
    // Every signal whose default action ends the process, but SIGPIPE,
    // ignored so that a write to a pipe whose reader has gone fails
    // (standard_streams.h), and SIGKILL, which cannot be caught.
    const int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
                                  SIGPWR, SIGSYS};
    for (int signal_number : ending_signals) catch_signal(signal_number, end_by_signal);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        catch_signal(signal_number, end_by_signal);
    catch_signal(SIGTSTP, suspend);
    signal(SIGPIPE, SIG_IGN);
    atexit(restore_at_exit);
    apply_modes();
}
