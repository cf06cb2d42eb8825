#pragma once

#include "platform/port/ieee1284_port_reader.h"
#include "sources/port_source.h"
#include "tests/support/fake_parport.h"

#include <chrono>

// The fake machine of fake_parport.h as a port source's platform, looked at again every
// lookAgainEvery, its port read through the fake library on a reader's thread.
inline PortPlatform fakePortPlatform(std::chrono::milliseconds lookAgainEvery)
{
    return {.parports = kFakeSystem,
            .open =
                [](std::optional<ParallelPort> chosen) {
                    return std::make_unique<PortReaderThread>(
                        [chosen] {
                            return std::make_unique<Ieee1284PortReader>(chosen, kFakeLibrary,
                                                                        kFakeSystem);
                        },
                        std::chrono::milliseconds(25));
                },
            .lookAgainEvery = lookAgainEvery};
}
