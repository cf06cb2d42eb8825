#include "log/log_pieces.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

LogPiecesRead readLogPieces(int descriptor, LogReader &reader, std::vector<LogRecord> &records,
                            std::size_t pieceSize, int maxPieces,
                            const std::function<void()> &pieceRead)
{
    LogPiecesRead read;
    std::vector<char> piece(pieceSize);
    for (int pieces = 0; pieces < maxPieces;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            read.errorNumber = errno;
            read.error = std::strerror(read.errorNumber);
            return read;
        }
        if (count == 0)
            return read;
        read.bytes += count;
        ++pieces;
        reader.read(std::string_view(piece.data(), std::size_t(count)), records);
        if (pieceRead)
            pieceRead();
        if (reader.header() == LogReader::Header::Foreign)
            return read;
    }
    return read;
}
