#pragma once

// Puts /dev/null on standard input, output or error if the program was started with any of
// them closed. Otherwise the next file opened (the port, the display connection) would take
// that number, and what is meant for standard output or error would be written into it.
// Returns whether standard output was open.
bool keepStandardStreamsOpen();
