#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/port_reader.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The program's own reader of a parallel port (claim, turn, holder, wait limit) over a library
// that reads nothing from the hardware: what a sample costs besides the port's three ioctls.
// The files it locks and asks stand in a folder of their own; the status register gives the
// values in turn. The port has an interrupt whose descriptor never turns readable, as a port
// with nothing on ACK: what --ack-interrupt costs without edges.
std::unique_ptr<PortReader> makeFakeParportReader(const std::string &folder,
                                                  std::vector<int> statusValues);

// The port that reader reads, as the survey of the ports would list it.
ParallelPort fakeParport(const std::string &folder);

// Before the reader is made: the times of the first `room` reads of the status register are
// kept, so that the pace of the samples can be measured; keeping one costs a clock read.
void keepStatusReadTimes(std::size_t room);
// Those kept so far, in the order read, by steady_clock (CLOCK_MONOTONIC); from any thread.
std::vector<std::chrono::steady_clock::time_point> statusReadTimes();
