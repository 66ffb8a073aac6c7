// The display's owner: BIOS function 00h of interrupt 10h opens a display
// for mode 13h (the one chosen, or a window, else the terminal unless
// NO_COLOR is set, else none) and closes it for
// any other mode; it hands the display each finished frame and acts on what
// the display reports (keys into the type-ahead buffer, a closed window
// ends the program).
#pragma once

#include "platform/host/options.h"

class Display;

// What the command line chose; the automatic choice, in a window, until
// set.
void display_owner_choose(DisplayChoice choice, bool full_screen);

// The display open while mode 13h shows on a screen, or nullptr (headless).
Display* shown_display();

// Closes the open display, if any, without leaving mode 13h (the run is
// ending early).
void close_shown_display();

// Hands the open display the frame that video memory and the DAC show now.
void present_frame_now();

// Lets the open display handle the user's events, waiting up to timeout_ms
// (0: not at all), and acts on what it reports.
void handle_display_events(int timeout_ms);

// Tests: the display that SETMODE 13h uses instead of opening one (nullptr:
// open as usual). It is never paced and never deleted by the owner.
void host_use_display_for_tests(Display* display);
