#pragma once

#include <QStringList>

// The command line with Qt's own options (-platform, -style, -reverse ...) taken out, as the
// window's application object would take them, but without a display: only Qt knows its
// options.
QStringList argumentsWithoutQtOptions(int argc, char *argv[]);
