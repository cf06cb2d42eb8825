#pragma once

#include "display/portlampen_application.h"

#include <memory>

// The application object on its display, or the exit status of a run that ends before it.
struct ApplicationStart
{
    std::unique_ptr<PortlampenApplication> application;
    int exitStatus = 0;
};

// Opens the display and makes the application object, as every run with a window starts. No
// application, after one line on standard error, when there is no display or when arguments are
// left that neither the program nor Qt knows.
ApplicationStart startApplication(int &argc, char *argv[]);
