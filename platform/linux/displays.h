// The Linux displays of mode 13h, a window (window_display.cpp) and the
// terminal (terminal_display.cpp), and the choice among them that the
// display's owner opens with.
#pragma once

#include "platform/linux/options.h"

class Display;

// Gives the display's owner the displays to try when mode 13h is set: the
// one chosen, or for the automatic choice a window, else the terminal
// unless NO_COLOR is set, else none. A display that the command line
// insists on was found able to show before the run; should it fail then,
// the run ends with status 1, as the user asked for it.
void displays_choose(DisplayChoice choice, bool full_screen);

// Each opener returns nullptr where it cannot show anything here.
Display* open_window_display(bool full_screen);
// Draws in the terminal that standard output is, when it is one that can
// draw the picture (not TERM=dumb, nor a terminal without colour).
Display* open_terminal_display();

// Asked before the run, for a display that the user insists on: whether a
// window system is named and answers, and whether the terminal can draw.
bool window_can_open();
bool terminal_can_draw();
