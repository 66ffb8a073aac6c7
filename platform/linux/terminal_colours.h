// Which colours the terminal that standard output is takes
// (terminal_colours.cpp), from TERM, COLORTERM and its terminfo entry.
#pragma once
#include "platform/linux/terminal_picture.h"

terminal_display::TerminalColours terminal_colours_of_output();
