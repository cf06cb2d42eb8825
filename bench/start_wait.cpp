// Starts a program on the X display and waits for its main window to map, pressing Return in
// every other top-level window that maps first (start-up message boxes). Prints
// "map_ms T boxes N maxrss_kb M": time from fork to the main window's MapNotify, boxes
// dismissed, and the program's peak resident memory, after it was ended with SIGTERM.
//
//     start_wait TITLE KEEP_MS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string windowName(Display *display, Window window)
{
    char *name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
        result = name;
    XFree(name);
    return result;
}

// A window may unmap between our event and our call; that is no reason to stop.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

void pressReturn(Display *display, Window window)
{
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fputs("usage: start_wait TITLE KEEP_MS PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const std::string title = argv[1];
    const int keepMs = std::atoi(argv[2]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("start_wait: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }

    double mapMs = -1;
    int boxes = 0;
    Window box = None;
    Clock::time_point boxPressed;
    while (mapMs < 0) {
        if (millisecondsSince(start) > 60'000 || waitpid(child, nullptr, WNOHANG) == child) {
            std::fputs("start_wait: no main window\n", stderr);
            kill(child, SIGKILL);
            return 1;
        }
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
            // A Return sent before the box took the focus is lost: press again.
            if (box != None && millisecondsSince(boxPressed) > 1000) {
                pressReturn(display, box);
                boxPressed = Clock::now();
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == UnmapNotify && event.xunmap.window == box)
            box = None;
        if (event.type != MapNotify || event.xmap.event != root)
            continue;
        if (windowName(display, event.xmap.window) == title) {
            mapMs = millisecondsSince(start);
        } else {
            box = event.xmap.window;
            ++boxes;
            pressReturn(display, box);
            boxPressed = Clock::now();
        }
    }

    // Let it paint and settle before it is ended, so the peak includes the first frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(keepMs));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    const Clock::time_point ending = Clock::now();
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        // A box at close (a failed save) would keep it waiting for a person.
        if (millisecondsSince(ending) > 10'000)
            kill(child, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    std::printf("map_ms %.2f boxes %d maxrss_kb %ld\n", mapMs, boxes, usage.ru_maxrss);
    return 0;
}
