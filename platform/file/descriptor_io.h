#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// A regular file from its start, as far as its size said when the read began; false for
// anything else (a FIFO, a device, a socket), which is not read at all.
bool readWholeFile(int fd, std::string &bytes);
// Every byte at the offset, or false.
bool writeAllAt(int fd, const char *data, std::size_t size, off_t offset);
