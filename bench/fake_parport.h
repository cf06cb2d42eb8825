#pragma once

#include "platform/port/port_reader.h"

#include <memory>
#include <string>
#include <vector>

// The program's own reader of a parallel port (claim, turn, holder, wait limit) over a library
// that reads nothing from the hardware: what a sample costs besides the port's three ioctls.
// The files it locks and asks stand in a folder of their own; the status register gives the
// values in turn.
std::unique_ptr<PortReader> makeFakeParportReader(const std::string &folder,
                                                  std::vector<int> statusValues);
