#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Cuts bytes that come in pieces (a file as it grows, a pipe) into lines at LF, keeping the
// start of a line whose LF has not come yet for the next piece. A line longer than the maximum
// is not kept, only said to have been there, so that bytes without an LF cannot fill the memory.
class LineSplitter
{
public:
    explicit LineSplitter(std::size_t maximumLength) : maximumLength_(maximumLength) {}

    // Hands each line that bytes complete to onLine, in order, without its LF and lasting for
    // the call; calls onOverlong instead for a line that grew past the maximum.
    template <typename OnLine, typename OnOverlong>
    void split(std::string_view bytes, OnLine &&onLine, OnOverlong &&onOverlong);
    // The bytes end: a last line without its LF, if there is one, is handed on as above.
    template <typename OnLine, typename OnOverlong>
    void finish(OnLine &&onLine, OnOverlong &&onOverlong);

    // The start of the line whose LF has not come yet; nothing once it grew past the maximum.
    std::optional<std::string_view> unfinished() const
    {
        return overlong_ ? std::nullopt : std::optional<std::string_view>(unfinished_);
    }

private:
    void keep(std::string_view bytes);
    void clear();

    std::size_t maximumLength_;
    std::string unfinished_;
    bool overlong_ = false;
};

template <typename OnLine, typename OnOverlong>
void LineSplitter::split(std::string_view bytes, OnLine &&onLine, OnOverlong &&onOverlong)
{
    while (!bytes.empty()) {
        const void *end = std::memchr(bytes.data(), '\n', bytes.size());
        if (!end) {
            keep(bytes);
            return;
        }
        const std::string_view line(bytes.data(),
                                    std::size_t(static_cast<const char *>(end) - bytes.data()));
        bytes.remove_prefix(line.size() + 1);
        // Most lines come whole within one piece and are handed on where they are.
        if (unfinished_.empty() && !overlong_) {
            if (line.size() > maximumLength_)
                onOverlong();
            else
                onLine(line);
            continue;
        }
        keep(line);
        if (overlong_)
            onOverlong();
        else
            onLine(std::string_view(unfinished_));
        clear();
    }
}

template <typename OnLine, typename OnOverlong>
void LineSplitter::finish(OnLine &&onLine, OnOverlong &&onOverlong)
{
    if (overlong_)
        onOverlong();
    else if (!unfinished_.empty())
        onLine(std::string_view(unfinished_));
    clear();
}
