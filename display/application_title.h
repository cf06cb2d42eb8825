#pragma once

#include <QString>

// The title that message boxes and the taskbar entry carry: the program file's name without
// its folder, cut before its first ".", every character after the first in lower case.
QString applicationTitle(const QString &programFile);
