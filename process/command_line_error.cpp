#include "process/command_line_error.h"

#include <cstdio>

int commandLineError(const QString &reason)
{
    std::fprintf(stderr, "portlampen: %s; portlampen --help lists the options\n",
                 qPrintable(reason));
    return 1;
}

QString unknownArgumentsError(const QStringList &unknown)
{
    return QStringLiteral("unknown option or argument: %1").arg(unknown.join(QLatin1Char(' ')));
}
