#include "process/standard_streams.h"

#include <cerrno>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

bool keepStandardStreamsOpen()
{
    bool outputOpen = true;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        outputOpen = outputOpen && stream != STDOUT_FILENO;
        // Takes the lowest free number: the one just found closed.
        if (::open("/dev/null", O_RDWR) < 0)
            break;
    }
    return outputOpen;
}
