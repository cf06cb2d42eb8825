#pragma once

#include "parport_status.h"

#include <optional>
#include <string>
#include <vector>

// English lines for standard error and --list-ports; each names the cause and its fix.

// At start: which port is read and how, or why none can be. Ends with a line end.
std::string startLine(const std::optional<ParportStatus> &port);

// For --list-ports: name, base address, device file, and whether it can be read now.
std::string listLine(const ParportStatus &port);

// When --port names no port: the ports there are.
std::string unknownPortLine(const std::string &wanted, const std::vector<ParportStatus> &ports);
