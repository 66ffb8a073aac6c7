// What the program does when a standard stream fails. Lost output (a full
// disk or /dev/full, a file size limit, a closed stream, a pipe whose
// reader has gone) and an input that cannot be read (a folder, a closed
// stream) end the run at once with one line on standard error and status
// 1: what follows could not be shown, or would take input that is not
// there. A stream that is merely non-blocking is waited on, never taken as
// failed. Standard error's own failures have nowhere to be reported.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"

static bool pipe_signal_came_ignored;
static bool ending;  // the report is under way: later failures are not reported
static void (*display_closer)();

void standard_streams_hold_closed(void (*close_display)()) {
    display_closer = close_display;
    struct sigaction pipe_action;
    pipe_signal_came_ignored = sigaction(SIGPIPE, nullptr, &pipe_action) == 0 &&
                               pipe_action.sa_handler == SIG_IGN;
    // Opened the wrong way round, the placeholder fails as a closed stream.
    const int placeholder_modes[3] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        int placeholder = open("/dev/null", placeholder_modes[descriptor] | O_CLOEXEC);
        if (placeholder >= 0 && placeholder != descriptor) {
            dup2(placeholder, descriptor);
            close(placeholder);
        }
    }
}

bool write_all_waiting(int descriptor, const void* bytes, size_t count, int* error_number) {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t done = write(descriptor, next, count);
        if (done > 0) {
            next += done;
            count -= static_cast<size_t>(done);
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd watched = {descriptor, POLLOUT, 0};
            poll(&watched, 1, -1);  // EINTR too comes back to the write
        } else if (done < 0 && errno != EINTR) {
            *error_number = errno;
            return false;
        } else if (done == 0) {
            *error_number = EIO;
            return false;
        }
    }
    return true;
}

void standard_output_write(const void* bytes, size_t count) {
    int error_number = 0;
    if (!write_all_waiting(STDOUT_FILENO, bytes, count, &error_number) && !ending)
        end_for_failed_stream(StandardStream::OUTPUT, error_number);
}

static size_t append(char* line, size_t length, size_t line_size, const char* text) {
    for (; *text != '\0' && length < line_size; ++text) line[length++] = *text;
    return length;
}

size_t failed_stream_message(StandardStream stream, int error_number, char* line, size_t line_size) {
    const bool output = stream == StandardStream::OUTPUT;
    const char* cause;
    switch (error_number) {
        case ENOSPC: cause = "disque plein"; break;
        case EDQUOT: cause = "quota depasse"; break;
        case EFBIG: cause = "fichier trop grand"; break;
        case EPIPE: cause = "plus de lecteur"; break;
        case EISDIR: cause = "c'est un dossier"; break;
        case EBADF: cause = output ? "sortie fermee" : "entree fermee"; break;
        default: cause = output ? "erreur d'ecriture" : "erreur de lecture"; break;
    }
    size_t length = append(line, 0, line_size,
                           output ? "Impossible d'ecrire sur la sortie standard: "
                                  : "Impossible de lire l'entree standard: ");
    length = append(line, length, line_size, cause);
    return append(line, length, line_size, "\n\r");
}

void end_for_failed_stream(StandardStream stream, int error_number) {
    ending = true;
    if (display_closer != nullptr) display_closer();
    terminal_restore();
    if (stream == StandardStream::OUTPUT && error_number == EPIPE && !pipe_signal_came_ignored) {
        signal(SIGPIPE, SIG_DFL);
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
        raise(SIGPIPE);
    }
    char line[128];
    size_t length = failed_stream_message(stream, error_number, line, sizeof line);
    int ignored_error;
    write_all_waiting(STDERR_FILENO, line, length, &ignored_error);
    exit(1);
}
