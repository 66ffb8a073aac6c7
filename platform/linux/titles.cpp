// What the visitor is to do next (platform/pc/next_step.h), on Linux: the
// title of the window while it is open, and the terminal's title (OSC 2)
// where standard output is a terminal that the program holds and whose
// TERM shows titles: not dumb, nor the Linux console, which has none. The
// terminal's earlier title is pushed on its title stack (CSI 22 t) with
// the first title and given back at the end (terminal.cpp). Nothing goes
// to standard output when it is no terminal, so transcripts stay as they
// are.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/next_step.h"

static bool terminal_shows_titles() {
    static int answer = -1;
    if (answer < 0) {
        const char* term = getenv("TERM");
        answer = stream_is_terminal(STDOUT_FILENO) && term != nullptr && term[0] != '\0' &&
                 strcmp(term, "dumb") != 0 && strncmp(term, "linux", 5) != 0;
    }
    return answer == 1 && terminal_taken_over();
}

static const char PUSH_TITLE[] = "\x1b[22;0t";

static void show_terminal_title(const char* title) {
    if (!terminal_shows_titles()) return;
    // Two buffers in turn: a resumption may write the last one meanwhile.
    static char sequences[2][128];
    static unsigned last;
    static bool pushed;
    char* sequence = sequences[last ^= 1];
    snprintf(sequence, sizeof sequences[0], "%s\x1b]2;%s\x07", PUSH_TITLE, title);
    const char* written = pushed ? sequence + strlen(PUSH_TITLE) : sequence;
    standard_output_write(written, strlen(written));
    pushed = true;
    terminal_set_title_sequence(sequence);
}

void show_next_step(NextStep step) {
    const char* title = next_step_title(step);
    show_terminal_title(title);
    if (Display* display = shown_display()) display->show_title(title);
}
