// Requests to an X server that the window tests make as a window manager
// would. Kept apart from the tests, as Xlib's macros clash with GoogleTest.
#pragma once
#include <string>

// Sends the window WM_DELETE_WINDOW, as when the user closes it. Returns
// whether the request was sent.
bool ask_window_to_close(const std::string& display, const std::string& window_id);

// Drags over the window from a window that is already gone, as when the
// program that began the drag quits before the window answers: the answer
// goes to a window that no longer exists. Returns whether it was sent.
bool drag_from_a_window_gone(const std::string& display, const std::string& window_id);
