#pragma once

#include <cstdint>
#include <optional>

// Why a read of a port gave no byte.
enum class NoReading : std::uint8_t
{
    HungInKernel, // an earlier read is still under way on the reader's thread: the kernel holds it
    NoAnswerInTime, // the answer did not come within the answer limit
    PortHeld,       // another device or program holds the port, or another copy's turn did not
                    // come within the read's wait limit
    NoAccess,       // no ppdev, no permission for the device file, or it does not open
    NoPort,         // no parallel port, or a port number that is none of its registers
    NotRecorded,    // a replay: the record has no byte here (a line without a reading, or it
                    // has not started playing)
};

// What a read of a port gives: the byte, or no reading and why. A record keeps only what was
// read, so "no reading" is never a byte. Shaped as std::expected<std::uint8_t, NoReading>,
// which GCC 12 does not offer in C++20.
class PortReading
{
public:
    constexpr PortReading(std::uint8_t byte) : byte_(byte), hasByte_(true) {}
    constexpr PortReading(NoReading cause) : cause_(cause) {}

    constexpr explicit operator bool() const { return hasByte_; }
    // The byte; only where there is one.
    constexpr std::uint8_t value() const { return byte_; }
    constexpr std::uint8_t value_or(std::uint8_t instead) const
    {
        return hasByte_ ? byte_ : instead;
    }
    // Why there is no byte; only where there is none.
    constexpr NoReading cause() const { return cause_; }
    // What a record tells apart: the byte, or nothing whatever the cause.
    constexpr std::optional<std::uint8_t> byte() const
    {
        return hasByte_ ? std::optional<std::uint8_t>(byte_) : std::nullopt;
    }

    bool operator==(const PortReading &) const = default;

private:
    std::uint8_t byte_ = 0;
    NoReading cause_ = NoReading::NoPort;
    bool hasByte_ = false;
};
