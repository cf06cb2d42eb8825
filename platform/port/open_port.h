#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/port_reader_thread.h"

#include <memory>
#include <optional>

// The reader of the port chosen for this run, served from a thread of its own; the rest of the
// program sees only the reader. Without a port every read gives no reading (NoPort).
std::unique_ptr<PortReaderThread> openPort(std::optional<ParallelPort> chosen);
