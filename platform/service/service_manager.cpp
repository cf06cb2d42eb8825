#include "platform/service/service_manager.h"

#include "platform/file/file_descriptor.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

// systemd's notification protocol, which sd_notify(3) documents as a stable interface for
// programs to speak themselves: one datagram to the socket that NOTIFY_SOCKET names, a path or,
// with a leading '@', a name in the abstract namespace. libsystemd would bring five libraries
// more into a service that runs for weeks, for these few lines.
void notify(const std::string &message)
{
    const char *name = std::getenv("NOTIFY_SOCKET");
    if (name == nullptr || (name[0] != '/' && name[0] != '@'))
        return;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(name);
    if (length >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, name, length);
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return;
    // A service manager that does not take it now loses one line; nothing waits for it.
    ::sendto(socket.get(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr *>(&address),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length));
}

} // namespace

void tellServiceManagerReady()
{
    notify("READY=1");
}

void tellServiceManagerStatus(const std::string &status)
{
    notify("STATUS=" + status);
}
