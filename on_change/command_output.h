#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What one run of the --on-change command prints, made into lines for standard error within
// bounds however much it prints: a line is cut after LineLimit bytes, a run passes on at most
// LinesPerRun lines, and what is left out is counted. So a command that prints without end
// (yes) or without a line end fills neither the journal nor the memory.
class CommandOutput
{
public:
    static constexpr std::size_t LineLimit = 1000;
    static constexpr int LinesPerRun = 100;

    using OnLine = std::function<void(std::string_view line)>;

    // The lines past LinesPerRun of a run, with their line ends.
    struct LeftOut
    {
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;
    };

    // Hands each line that bytes complete to onLine, without its LF; a cut one ends by saying
    // how many bytes it lost.
    void take(std::string_view bytes, const OnLine &onLine);
    // The run has ended: hands on its last line without an LF, if any, and returns the lines
    // it left out. Ready for the next run.
    LeftOut finish(const OnLine &onLine);

private:
    void keep(std::string_view piece);
    void endLine(const OnLine &onLine);

    std::string line_;
    // Bytes of the line under way past LineLimit, not kept.
    std::uint64_t cut_ = 0;
    bool lineBegun_ = false;
    int linesPassed_ = 0;
    LeftOut leftOut_;
};
