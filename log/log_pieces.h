#pragma once

#include "log/log_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// How far a read of a log's bytes came.
struct LogPiecesRead
{
    std::int64_t bytes = 0; // read, also before a read that failed
    std::string error;      // the system's reason where a read failed, else empty
    int errorNumber = 0;    // and its number
};

// Reads a log from its descriptor, where it stands, into reader a piece of pieceSize bytes at a
// time, each piece's records appended to records, and calls pieceRead after each; up to the
// end, a first line that shows it is no log, or maxPieces pieces. Both --replay's reading of a
// log whole and "Verlauf"'s following of one read so.
LogPiecesRead readLogPieces(int descriptor, LogReader &reader, std::vector<LogRecord> &records,
                            std::size_t pieceSize, int maxPieces = std::numeric_limits<int>::max(),
                            const std::function<void()> &pieceRead = {});
