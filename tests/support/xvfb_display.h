#pragma once

#include <QPoint>
#include <QProcess>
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
    // Starts the server and connects to it; false when either failed within the bound.
    bool start(int boundMs);
    // For DISPLAY, such as ":1".
    QString name() const { return name_; }

    // The top-level window with this title that is on the screen, or 0.
    unsigned long viewableWindow(const QString &title) const;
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
    QString name_;
    _XDisplay *display_ = nullptr;
};
