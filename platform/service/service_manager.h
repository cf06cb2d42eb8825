#pragma once

#include <string>

// What the program tells systemd when it runs as a service of Type=notify. Where no service
// manager started it, nothing is sent and nothing waits.

// The port is open and reading starts.
void tellServiceManagerReady();
// One line that "systemctl status" shows.
void tellServiceManagerStatus(const std::string &status);
