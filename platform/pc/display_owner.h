// The display's owner: BIOS function 00h of interrupt 10h opens a display
// for mode 13h, through the opener that the platform gave, and closes it
// for any other mode; it hands the display each finished frame and acts on
// what the display reports (keys into the type-ahead buffer, a closed
// window ends the program). Which displays there are, and which one to
// open, is the platform's to say.
#pragma once

class Display;

// Opens the platform's display for mode 13h, which the owner deletes when
// it closes it; nullptr runs without one. No opener (the start): none.
typedef Display* (*DisplayOpener)();
void display_owner_open_with(DisplayOpener open);

// The display open while mode 13h shows on a screen, or nullptr (headless).
Display* shown_display();

// Closes the open display, if any, without leaving mode 13h (the run is
// ending early).
void close_shown_display();

// Hands the open display the frame that video memory and the DAC show now.
void present_frame_now();

// Lets the open display handle the user's events, waiting as
// Display::handle_events says (0: not at all; else until an event, standard
// input or timeout_ms, -1 without limit), and acts on what it reports.
void handle_display_events(int timeout_ms);

// Tests: the display that SETMODE 13h uses instead of opening one (nullptr:
// open as usual). It is never paced and never deleted by the owner.
void display_owner_use_for_tests(Display* display);
