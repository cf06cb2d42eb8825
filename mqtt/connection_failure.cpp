#include "mqtt/connection_failure.h"

#include <mosquitto.h>

#include <cstring>

ConnectionFailure connectionFailure(int mosquittoError, int systemError,
                                    std::optional<int> connackCode,
                                    const std::string &libraryMessage, bool hasUser)
{
    if (connackCode && *connackCode != 0) {
        switch (*connackCode) {
        case 3:
            return {"it is unavailable", false};
        case 4:
            return {"it refused the user name or password", true};
        case 5:
            return {hasUser ? "it refused the user and password as not authorised"
                            : "it refused the connection as not authorised, and the URL names "
                              "no user (mqtt://user@host)",
                    true};
        default:
            return {std::string("it refused the connection: ") +
                        mosquitto_connack_string(*connackCode),
                    true};
        }
    }
    switch (mosquittoError) {
    case MOSQ_ERR_ERRNO:
        return {std::strerror(systemError), false};
    case MOSQ_ERR_EAI:
        return {"its name could not be looked up", false};
    case MOSQ_ERR_TLS:
        return {"TLS failed" + (libraryMessage.empty() ? std::string() : ": " + libraryMessage),
                true};
    case MOSQ_ERR_CONN_LOST:
        return {"the connection was lost", false};
    case MOSQ_ERR_KEEPALIVE:
        return {"it did not answer in time", false};
    default:
        return {mosquitto_strerror(mosquittoError), false};
    }
}
