#pragma once

#include <string>

// portlampen --no-window runs as a program of its own, installed beside this one, which links
// Qt's core library alone: a service that runs for weeks holds no window libraries it never
// uses. Replaces this process by that program with the same arguments, before this one has
// opened anything; returns only when it cannot, with why.
std::string startProgramWithoutWindow(char *argv[]);
