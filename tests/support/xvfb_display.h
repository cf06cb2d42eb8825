#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

struct _XDisplay;

// An X server of the test's own (Xvfb, on a free display, no window manager, no TCP) and the
// test's connection to it, through which it finds the program's windows and types and clicks
// into them with XTest, as a person's keyboard and mouse would.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    static bool installed();
    // Starts the server, with a screen of this size where one is given, and connects to it;
    // false when either failed within the bound.
    bool start(int boundMs, QSize screen = QSize());
    // Starts openbox on the server, as a desktop has a window manager that frames the windows;
    // false where it is not installed or did not come up within the bound.
    bool startWindowManager(int boundMs);
    // For DISPLAY, such as ":1".
    QString name() const { return name_; }
    // The environment of a program on this server: Qt on X, and never the session or the D-Bus
    // session of whoever runs the tests, nor one started for this program (a bus at a path in
    // folder, which is not there).
    QProcessEnvironment programEnvironment(const QString &folder) const;

    // The top-level window with this title that is on the screen, or 0.
    unsigned long viewableWindow(const QString &title) const;
    // Where a top-level window is on the screen, its frame if a window manager gave it one;
    // and where its own area is, without the frame.
    QRect frame(unsigned long window) const;
    QRect area(unsigned long window) const;
    // Whether upper is stacked above lower, so that it shows where both are.
    bool stackedAbove(unsigned long upper, unsigned long lower) const;
    // Gives window the keyboard and presses and releases the key.
    void pressKey(unsigned long window, const char *keyName);
    // Clicks the left button at a point of window.
    void click(unsigned long window, QPoint point);
    // Asks window to close as a window manager's close box does (WM_DELETE_WINDOW).
    void requestClose(unsigned long window);
    // Ends the server under its clients, as a dropped ssh -X or a crashed desktop does; the
    // test's own connection is closed first, or Xlib would end the test with it.
    void end();

private:
    QProcess server_;
    QProcess manager_;
    QString name_;
    _XDisplay *display_ = nullptr;
};
