#include "on_change/command_output.h"

#include <algorithm>
#include <cstring>

void CommandOutput::take(std::string_view bytes, const OnLine &onLine)
{
    while (!bytes.empty()) {
        const auto *end = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        const std::size_t size = end ? std::size_t(end - bytes.data()) : bytes.size();
        keep(bytes.substr(0, size));
        if (!end)
            return;
        if (linesPassed_ >= LinesPerRun)
            ++leftOut_.bytes;
        endLine(onLine);
        bytes.remove_prefix(size + 1);
    }
}

CommandOutput::LeftOut CommandOutput::finish(const OnLine &onLine)
{
    if (lineBegun_)
        endLine(onLine);
    const LeftOut leftOut = leftOut_;
    linesPassed_ = 0;
    leftOut_ = {};
    return leftOut;
}

void CommandOutput::keep(std::string_view piece)
{
    if (piece.empty())
        return;
    lineBegun_ = true;
    if (linesPassed_ >= LinesPerRun) {
        leftOut_.bytes += piece.size();
        return;
    }
    const std::size_t room = LineLimit - line_.size();
    line_.append(piece.substr(0, std::min(room, piece.size())));
    cut_ += piece.size() - std::min(room, piece.size());
}

void CommandOutput::endLine(const OnLine &onLine)
{
    if (linesPassed_ >= LinesPerRun) {
        ++leftOut_.lines;
    } else {
        ++linesPassed_;
        if (cut_ > 0)
            line_ += " [... " + std::to_string(cut_) + " more bytes of this line left out]";
        onLine(line_);
    }
    line_.clear();
    cut_ = 0;
    lineBegun_ = false;
}
