#pragma once

#include <QByteArrayList>

// The command line with Qt's own options (-platform, -style, -reverse ...) taken out, as the
// window's application object would take them, but without a display: only Qt knows its
// options.
QByteArrayList argumentsWithoutQtOptions(int argc, char *argv[]);
