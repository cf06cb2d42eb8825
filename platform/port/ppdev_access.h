#pragma once

#include "parport_register.h"
#include "ppdev_calls.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// One read of a register through ppdev (/dev/parportN): open, claim, read, close.
//
// ppdev serves every ioctl under one lock, which a claim that waits for the port keeps held;
// a release by ioctl (PPRELEASE) would then wait for a claimer that waits for us. Closing the
// file releases the port without that lock. A claim that waits gives up after `waitLimit`.
// Gives the register byte as the hardware shows it, or nothing when any step fails.
std::optional<std::uint8_t> readThroughPpdev(const PpdevCalls &calls, const std::string &deviceFile,
                                             ParportRegister which,
                                             std::chrono::microseconds waitLimit);
