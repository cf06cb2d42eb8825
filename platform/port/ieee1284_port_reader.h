#pragma once

#include "ieee1284_api.h"
#include "port_reader.h"

#include <iostream>

// Reads the PC parallel port's registers through libieee1284, which goes through ppdev and so
// needs no root rights. The port stays claimed from construction to destruction; without it
// every read gives 255. Set-up writes one line about the outcome to the diagnostics stream.
class Ieee1284PortReader : public PortReader
{
public:
    explicit Ieee1284PortReader(const Ieee1284Api &api = realIeee1284Api(),
                                std::ostream &diagnostics = std::cerr);
    ~Ieee1284PortReader() override;
    Ieee1284PortReader(const Ieee1284PortReader &) = delete;
    Ieee1284PortReader &operator=(const Ieee1284PortReader &) = delete;

    std::uint8_t readPortByte(int port) override;

private:
    Ieee1284Api api_;
    parport *port_ = nullptr; // open and claimed, or null without port access
};
