#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"

#include <optional>
#include <string>
#include <vector>

// What the program says about the port, each time naming the cause and its fix: an English line
// for standard error and, for people who start it from the menu and never see that, the same in
// German for the tooltips of the window.
struct PortDiagnosis
{
    std::string line;    // ends with a line end
    std::string toolTip; // UTF-8, one sentence a line: a plain tooltip is never wrapped
};

// At start: which port is read and how, or why none can be.
PortDiagnosis diagnosePort(const std::optional<ParallelPort> &port);

// While a read has not come back for a long time: ppdev serves one call at a time, and a claim
// that waits holds up every other call.
struct StuckReadDiagnosis : PortDiagnosis
{
    std::vector<int> claimers; // the pids it names as waiting in a claim
};

// Names only what is in the way as the kernel and /proc show it: the device that holds the
// port and the programs that wait in a claim of it. Other copies of this program that have the
// device file open are said to be none of it, as each holds the port only for a read.
StuckReadDiagnosis diagnoseStuckRead(const std::optional<ParallelPort> &port,
                                     const ParportSystem &system);

// Once reads come back after that.
std::string readsBackLine(const std::optional<ParallelPort> &port);

// For --list-ports: name, base address, device file, and whether it can be read now.
std::string listLine(const ParallelPort &port);

// When --port names no port: the ports there are.
std::string unknownPortLine(const std::string &wanted, const std::vector<ParallelPort> &ports);
