// Taps a key in an X window as remote input tools do: a KeyPress and its KeyRelease
// sent to the window together as X events. Nothing goes through the server's own
// keyboard, so no key is left held there whatever the window does on the press
// (xdotool key --window sends through the server's keyboard while the window has
// the focus, and its release goes to the window alone once the window has gone).
//   send-key WINDOW-ID KEYSYM
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: send-key WINDOW-ID KEYSYM\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "send-key: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const KeySym keysym = XStringToKeysym(argv[2]);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        std::fprintf(stderr, "send-key: no key for '%s'\n", argv[2]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.x = event.xkey.y = event.xkey.x_root = event.xkey.y_root = 1;
    event.xkey.same_screen = True;
    event.xkey.keycode = keycode;
    event.xkey.type = KeyPress;
    Status sent = XSendEvent(display, window, False, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    sent = XSendEvent(display, window, False, KeyReleaseMask, &event) && sent;
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
