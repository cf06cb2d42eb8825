#pragma once

#include <QRect>

#include <functional>

class QWidget;

// Where a window frame goes in a screen's available area: where it is when all of it fits,
// else moved so that all of it is inside, and made smaller only where it is larger.
QRect placedOnScreen(const QRect &frame, const QRect &available);

// Once the window is first on the screen, and so its frame is known, keeps all of it on the
// screen that shows it. Later moves by the user are left alone.
void keepOnScreenWhenShown(QWidget *window);

// Runs `then` once the window is first on the screen, after it has been kept there.
void whenFirstOnScreen(QWidget *window, std::function<void()> then);

// Puts `second` beside the window `main`, which is on the screen, so that main's controls stay
// in view: right of main's frame where all of second fits there, else below the frame, else
// below main's controls, made lower where needed down to smallestHeight. Returns false where
// none of these has room: second is then as low on the screen as it fits, over main.
bool placeBeside(QWidget &second, const QWidget &main, int smallestHeight);

// Places `second` so, keeps it on the screen and shows it; where it covers main's controls, main
// is raised above it once it is on the screen.
void showBeside(QWidget &second, QWidget &main, int smallestHeight);
