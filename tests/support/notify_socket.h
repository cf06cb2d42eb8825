#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A stand-in for systemd's notification socket: what a service sent, and from which process.
class NotifySocket
{
public:
    struct Message
    {
        QByteArray text;
        pid_t sender = 0;
    };

    // A file in a folder of its own, or with abstract a name in the abstract namespace.
    explicit NotifySocket(bool abstract)
        : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
          name_(abstract ? QByteArray("@portlampen-test-") + QByteArray::number(::getpid())
                         : folder_.filePath("notify").toLocal8Bit())
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, name_.constData(), name_.size());
        if (abstract)
            address.sun_path[0] = '\0';
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr *>(&address),
                        socklen_t(offsetof(sockaddr_un, sun_path) + name_.size())) == 0;
    }
    ~NotifySocket() { ::close(fd_); }
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    bool bound() const { return bound_; }
    // The value for NOTIFY_SOCKET.
    const QByteArray &name() const { return name_; }

    // The next datagram, nothing when none comes within the time.
    std::optional<Message> receive(int milliseconds)
    {
        pollfd waiting = {.fd = fd_, .events = POLLIN, .revents = 0};
        if (::poll(&waiting, 1, milliseconds) != 1)
            return std::nullopt;
        char text[4096];
        iovec part = {.iov_base = text, .iov_len = sizeof text};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header = {};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(fd_, &header, 0);
        if (length < 0)
            return std::nullopt;
        Message message{QByteArray(text, int(length))};
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials;
                memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                message.sender = credentials.pid;
            }
        }
        return message;
    }

private:
    QTemporaryDir folder_;
    int fd_;
    QByteArray name_;
    bool bound_ = false;
};
