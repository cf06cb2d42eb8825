#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/port_diagnosis.h"

#include <optional>

// What --ack-interrupt says of the port, at the start and once a port can be read: that each of
// its interrupts goes into the record, and that the port stays held while reading, so that
// print jobs wait; or that it gets no interrupt, and what helps. Nothing, empty, for a port that
// cannot be read, which the port's own line is about.
PortDiagnosis diagnoseAckInterrupt(const std::optional<ParallelPort> &port);
