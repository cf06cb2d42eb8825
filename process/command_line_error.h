#pragma once

#include <QString>
#include <QStringList>

// Says on standard error what is wrong with the command line and where the options are listed;
// returns the exit status for it.
int commandLineError(const QString &reason);

QString unknownArgumentsError(const QStringList &unknown);
