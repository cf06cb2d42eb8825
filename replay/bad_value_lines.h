#pragma once

#include <cstdint>
#include <iosfwd>

// Says on the diagnostics stream which lines of standard input were no value, without flooding
// it: the first few by their numbers, then only how many there were, when that count reaches
// 10, 100, 1000 and so on, and once more at the end of the input. However much comes in (yes abc
// | portlampen --replay -), that is a few dozen lines at most.
class BadValueLines
{
public:
    static constexpr std::int64_t NamedLines = 3;

    explicit BadValueLines(std::ostream &diagnostics);

    void add(std::int64_t lineNumber);
    // The input has ended.
    void finish();

private:
    void sayCount(const char *when);

    std::ostream &diagnostics_;
    std::int64_t count_ = 0;
    std::int64_t said_ = 0;
    std::int64_t nextCount_ = 10;
};
