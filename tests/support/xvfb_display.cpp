#include "tests/support/xvfb_display.h"

#include <QStandardPaths>
#include <QTest>

// After Qt's headers: Xlib defines Bool, Status, None and more as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A window may go away between the query for it and the call on it.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

XvfbDisplay::~XvfbDisplay()
{
    end();
}

void XvfbDisplay::end()
{
    if (manager_.state() != QProcess::NotRunning) {
        manager_.terminate();
        if (!manager_.waitForFinished(30'000))
            manager_.kill();
        manager_.waitForFinished();
    }
    if (display_)
        XCloseDisplay(display_);
    display_ = nullptr;
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(30'000))
            server_.kill();
        server_.waitForFinished();
    }
}

QProcessEnvironment XvfbDisplay::programEnvironment(const QString &folder) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + folder + QStringLiteral("/no-bus"));
    return environment;
}

bool XvfbDisplay::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbDisplay::start(int boundMs, QSize screen)
{
    // The server writes the number of the free display it found once it takes connections.
    server_.setStandardErrorFile(QProcess::nullDevice());
    // -noreset: a program started while the server resets after the last one ended could not
    // connect.
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-noreset")};
    if (screen.isValid()) {
        arguments << QStringLiteral("-screen") << QStringLiteral("0")
                  << QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    }
    server_.start(QStringLiteral("Xvfb"), arguments);
    if (!QTest::qWaitFor(
            [this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; },
            boundMs) ||
        !server_.canReadLine())
        return false;
    name_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
    display_ = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!display_)
        return false;
    XSetErrorHandler(&ignoreErrors);
    int event, error, major, minor;
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

bool XvfbDisplay::startWindowManager(int boundMs)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty() || !display_)
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    manager_.setProcessEnvironment(environment);
    manager_.setStandardOutputFile(QProcess::nullDevice());
    manager_.setStandardErrorFile(QProcess::nullDevice());
    manager_.start(openbox, {});
    // A window manager that has come up names itself on the root window (EWMH).
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    return QTest::qWaitFor(
        [this, check] {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char *data = nullptr;
            const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0,
                                                  1, False, AnyPropertyType, &type, &format, &items,
                                                  &after, &data) == Success &&
                               items > 0;
            XFree(data);
            return found;
        },
        boundMs);
}

namespace {

// The viewable window of this title among window's children, and under a window manager in its
// frames, depth first.
Window viewableUnder(Display *display, Window window, const QString &title, int depth)
{
    Window root, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    if (depth == 0 || !XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char *name = nullptr;
        if (XFetchName(display, children[i], &name) && name && title == QString::fromUtf8(name))
            found = children[i];
        XFree(name);
        if (!found)
            found = viewableUnder(display, children[i], title, depth - 1);
    }
    XFree(children);
    return found;
}

} // namespace

unsigned long XvfbDisplay::viewableWindow(const QString &title) const
{
    // A window manager puts a window into a frame, and openbox the frame into a window of its own.
    return viewableUnder(display_, DefaultRootWindow(display_), title, 3);
}

namespace {

// The child of the root that holds window: its frame where a window manager reparented it.
Window topOf(Display *display, Window window)
{
    for (;;) {
        Window root, parent;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

} // namespace

QRect XvfbDisplay::frame(unsigned long window) const
{
    const Window top = topOf(display_, window);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, top, &attributes))
        return {};
    return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width);
}

QRect XvfbDisplay::area(unsigned long window) const
{
    XWindowAttributes attributes;
    int x, y;
    Window child;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

bool XvfbDisplay::stackedAbove(unsigned long upper, unsigned long lower) const
{
    Window root, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return false;
    // Bottom first.
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == topOf(display_, upper))
            upperAt = int(i);
        if (children[i] == topOf(display_, lower))
            lowerAt = int(i);
    }
    XFree(children);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

void XvfbDisplay::pressKey(unsigned long window, const char *keyName)
{
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(keyName));
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XSync(display_, False);
}

void XvfbDisplay::click(unsigned long window, QPoint point)
{
    int x, y;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), point.x(), point.y(), &x,
                          &y, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XSync(display_, False);
}

void XvfbDisplay::requestClose(unsigned long window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}
