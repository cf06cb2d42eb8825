#pragma once

#include <QString>

class QWidget;

// The list of keys that F1 shows, in a window of its own over parent: as large as the list
// where the screen has room, else as large as the screen allows, the list scrolling inside and
// its OK button in view. Opened without a loop of its own; it goes when it is closed.
void showKeysHelp(QWidget &parent, const QString &html);
