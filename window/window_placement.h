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

// Puts `second` right of the window `main`, which is on the screen, where the screen has room,
// else below it.
void placeBeside(QWidget &second, const QWidget &main);
