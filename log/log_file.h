#pragma once

#include <QString>

#include <iostream>
#include <string>
#include <string_view>

// The log's file, opened once and only ever appended to. Each line goes to the system in one
// write as soon as it is made: tail -f shows it at once, a crash loses at most that line, and
// lines never interleave with another writer's. A write that fails says so once on the
// diagnostics stream and ends the logging; a reader that has gone (a broken pipe) ends it
// without a word.
class LogFile
{
public:
    explicit LogFile(std::ostream &diagnostics = std::cerr);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens name, "-" being standard output, creating the file if need be, and writes header
    // into it when it is new or empty. When it cannot be opened, says why on the diagnostics
    // stream and returns false.
    bool open(const QString &name, std::string_view header);

    // From a successful open until a write fails.
    bool isWriting() const { return descriptor_ >= 0; }

    void writeLine(std::string_view line);

private:
    void stop();

    std::ostream &diagnostics_;
    QString name_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
};
