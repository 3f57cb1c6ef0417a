// A stand-in for the game client on an X server: one shown top-level window that names
// its process (_NET_WM_PID), as the client start looks for it, kept until the program is
// ended. Its title is its first argument, "Test client" without one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 640, 480, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, argc > 1 ? argv[1] : "Test client");
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XMapWindow(display, window);
  XFlush(display);
  for (XEvent event;;) XNextEvent(display, &event);
}
