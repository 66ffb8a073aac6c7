// Requests to an X server, as a window manager makes them.
#include "window/x11_client.h"

#include <X11/Xlib.h>

bool ask_window_to_close(const std::string& display, const std::string& window_id) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    // The id is read in base 10; a "0x" prefix would be read as 0.
    event.xclient.window = static_cast<Window>(std::stoul(window_id));
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 makes data.l the part in use: the protocol's atom goes first, the timestamp
    // second.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With propagation off and an empty mask, the event goes to the client that created the
    // window, whatever events it selected.
    bool sent = XSendEvent(connection, event.xclient.window, False, NoEventMask, &event) != 0;
    // XSendEvent only queues the request; the sync waits until the server has handled it, before
    // the connection closes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

bool drag_from_a_window_gone(const std::string& display, const std::string& window_id) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    ::Window root = DefaultRootWindow(connection);
    ::Window source = XCreateSimpleWindow(connection, root, 0, 0, 1, 1, 0, 0, 0);
    // The server handles one connection's requests in order, so the window is gone before the
    // messages below are passed on, though they still carry its id.
    XDestroyWindow(connection, source);
    ::Window target = static_cast<Window>(std::stoul(window_id));
    const long XDND_VERSION = 5;
    XEvent enter = {};
    enter.xclient.type = ClientMessage;
    enter.xclient.window = target;
    enter.xclient.message_type = XInternAtom(connection, "XdndEnter", False);
    enter.xclient.format = 32;
    enter.xclient.data.l[0] = static_cast<long>(source);
    // The version takes the top byte: 5 << 24 is 0x05000000.
    enter.xclient.data.l[1] = XDND_VERSION << 24;  // its types are the three below
    enter.xclient.data.l[2] = static_cast<long>(XInternAtom(connection, "text/uri-list", False));
    XEvent position = enter;
    position.xclient.message_type = XInternAtom(connection, "XdndPosition", False);
    position.xclient.data.l[1] = 0;
    // x is the high half and y the low one: 10 and 10 pack into 655370.
    position.xclient.data.l[2] = (10 << 16) | 10;  // on the screen
    position.xclient.data.l[3] = CurrentTime;
    position.xclient.data.l[4] = static_cast<long>(XInternAtom(connection, "XdndActionCopy", False));
    bool sent = XSendEvent(connection, target, False, NoEventMask, &enter) != 0 &&
                XSendEvent(connection, target, False, NoEventMask, &position) != 0;
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}
