#pragma once

class QByteArray;

// --show-log: only the "Verlauf" window over a log, following it while it grows; no port, no
// notice, no table file. Returns the exit status.
int showLog(int argc, char *argv[], const QByteArray &name);
