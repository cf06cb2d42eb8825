#pragma once

#include <QProcess>

#include <csignal>

#include <sys/types.h>

// Sends a signal to the program a QProcess started. Never kill(0, …), which the process id 0
// of a program that has ended would make of it: that signals the test's own process group, and
// ctest with it.
inline bool signalProcess(const QProcess &process, int number)
{
    const qint64 pid = process.processId();
    return pid > 0 && ::kill(pid_t(pid), number) == 0;
}
