// Runs a program with its standard input and output non-blocking, as some
// parent programs leave them, for the terminal tests:
//     nonblocking_streams PROGRAM [ARGUMENT...]
// The flag belongs to the open file, so the streams should be opened for
// the program alone (`0<>/dev/tty 1>&0`), not shared with the shell.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argument_count, char** arguments) {
    if (argument_count < 2) {
        fprintf(stderr, "usage: nonblocking_streams PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int descriptors[] = {STDIN_FILENO, STDOUT_FILENO};
    for (int descriptor : descriptors) {
        int flags = fcntl(descriptor, F_GETFL);
        if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
            perror("nonblocking_streams");
            return 1;
        }
    }
    execvp(arguments[1], arguments + 1);
    perror(arguments[1]);
    return 127;
}
