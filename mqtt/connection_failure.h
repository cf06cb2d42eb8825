#pragma once

#include <optional>
#include <string>

// Why a try to reach the broker failed, from what libmosquitto returned.
struct ConnectionFailure
{
    // "Connection refused", "it refused the user name or password" ...
    std::string reason;
    // Whether the run should not start over it: bad credentials or a bad certificate are the
    // settings' fault and stay so, while a broker that is down may come up.
    bool settingsAtFault = false;
};

// From a libmosquitto error code, errno just after the call, the broker's answer to CONNECT
// where it gave one, and the library's first error message of the try (its TLS failures say
// why only there). hasUser: whether the URL names a user.
ConnectionFailure connectionFailure(int mosquittoError, int systemError,
                                    std::optional<int> connackCode,
                                    const std::string &libraryMessage, bool hasUser);
