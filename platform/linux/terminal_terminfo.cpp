// Asks the terminal's terminfo entry how many colours it takes and whether
// it declares 24-bit colour, and lets terminal_colours_for decide
// (terminal_colours.h). Kept apart: term.h defines macros of common words
// (columns, lines).
#include "platform/linux/terminal_colours.h"

#include <stdlib.h>
#include <term.h>
#include <unistd.h>

terminal_display::TerminalColours terminal_display::terminal_colours_of_output() {
    const char* term = getenv("TERM");
    int colours = TERMINFO_UNKNOWN;
    bool direct_colour = false;
    int error = 0;
    if (term != nullptr && term[0] != '\0' && setupterm(term, STDOUT_FILENO, &error) == 0) {
        colours = tigetnum(const_cast<char*>("colors"));
        if (colours < 0) colours = TERMINFO_NO_COLOURS;
        direct_colour = tigetflag(const_cast<char*>("RGB")) == 1 || tigetflag(const_cast<char*>("Tc")) == 1;
        del_curterm(cur_term);
    }
    return terminal_colours_for(term, getenv("COLORTERM"), colours, direct_colour);
}
