// Requests to an X server that the window tests make as a window manager
// would. Kept apart from the tests, as Xlib's macros clash with GoogleTest.
#pragma once
#include <string>

// Sends the window WM_DELETE_WINDOW, as when the user closes it. Returns
// whether the request was sent.
bool ask_window_to_close(const std::string& display, const std::string& window_id);
