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

bool XvfbDisplay::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbDisplay::start(int boundMs)
{
    // The server writes the number of the free display it found once it takes connections.
    server_.setStandardErrorFile(QProcess::nullDevice());
    // -noreset: a program started while the server resets after the last one ended could not
    // connect.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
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

unsigned long XvfbDisplay::viewableWindow(const QString &title) const
{
    Window root, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char *name = nullptr;
        if (XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable && XFetchName(display_, children[i], &name) &&
            name && title == QString::fromUtf8(name))
            found = children[i];
        XFree(name);
    }
    XFree(children);
    return found;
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
