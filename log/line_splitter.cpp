#include "log/line_splitter.h"

void LineSplitter::keep(std::string_view bytes)
{
    if (overlong_)
        return;
    if (unfinished_.size() + bytes.size() > maximumLength_) {
        overlong_ = true;
        unfinished_.clear();
        return;
    }
    unfinished_.append(bytes);
}

void LineSplitter::clear()
{
    unfinished_.clear();
    overlong_ = false;
}
