#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

// A pipe whose reading end stands for standard input, as ssh or cat feed it; its writing end
// is the test's.
struct Pipe
{
    int read = -1;
    int write = -1;

    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        closeWriting();
        ::close(read);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool send(const QByteArray &bytes) const
    {
        return ::write(write, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }
    // The writer goes: the reader sees the end.
    void closeWriting()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};
