#pragma once

#include "platform/port/parallel_port.h"

#include <optional>
#include <string>
#include <vector>

// The port read when none is asked for: the one at 0x378 (LPT1), else the first listed, as
// add-in cards (PCIe) sit at other addresses. Empty when there are no ports.
std::optional<ParallelPort> defaultParport(const std::vector<ParallelPort> &ports);

// The port that a name (parport1), a device file (/dev/parport1, or any path that leads to it)
// or a base address (0xd010, or decimal, and nothing else around it) names; empty when none
// matches.
std::optional<ParallelPort> findParport(const std::vector<ParallelPort> &ports,
                                        const std::string &wanted, const ParportSystem &system);
