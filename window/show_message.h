#pragma once

#include <QString>

// Every message of the program: a modal box centred on the screen, the application title as
// caption, no icon, one "OK" that Enter, Esc and the close box also press. Returns once the
// user has closed it; timers go on meanwhile.
void ShowMessage(const QString &text);
// The same box with details under its text, which its "Details" button shows: the text stays
// what it is, and the details say what it does not.
void ShowMessage(const QString &text, const QString &details);

// An error that escaped an event handler, shown with an error icon; the program carries on.
void showErrorBox(const QString &text);
