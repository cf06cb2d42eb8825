#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class PortReader;
class TForm1;
struct CommandLine;

// Where the values of this run come from, a port or a replay; the rest of the program sees
// only the reader.
class InputSource
{
public:
    virtual ~InputSource() = default;

    // Starts reading, after the log is open and before the window is built: a port gets its
    // thread here. Returns what the window polls; it lives as long as the source.
    virtual PortReader &start() = 0;
    // Where the values come from, one line for standard error.
    virtual std::string startLine() const = 0;
    // Says so in the tooltips of Label1 and "lesen" and starts following the window.
    virtual void attach(TForm1 &window) = 0;
};

// The source the command line asks for; nothing, after one line on errors, when it cannot be
// had (an unknown --port, --port beside --replay, a log that cannot be played).
std::unique_ptr<InputSource> openInputSource(const CommandLine &commandLine, std::ostream &errors);
