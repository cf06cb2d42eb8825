#include "log/open_log.h"

#include "log/log_file.h"
#include "log/log_line.h"
#include "platform/file/quoted_file_name.h"
#include "table/table_file_clash.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

#include <sys/stat.h>

namespace {

// What is wrong with appending lines of these columns to the log at name, a regular file whose
// header names the other ones; empty when nothing is.
std::string otherColumns(const QByteArray &name, LogColumns columns)
{
    struct stat status = {};
    if (name == "-" || ::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    std::ifstream file(name.constData());
    std::string first;
    if (!std::getline(file, first))
        return {};
    const LogColumns other =
        columns == LogColumns::Plain ? LogColumns::AckInterrupts : LogColumns::Plain;
    if (first + '\n' != logHeader(other))
        return {};
    return columns == LogColumns::Plain
               ? "it is a log of --ack-interrupt, whose lines have a column ack_interrupts; "
                 "append to it with --ack-interrupt, or name another file"
               : "its lines have no column ack_interrupts, which --ack-interrupt writes; name "
                 "another file";
}

constexpr int StandardOutput = 1;

// Compared by what the names lead to: a link or another path to the replayed log is that log.
bool isReplayedLog(const QByteArray &name, const std::optional<QByteArray> &replayed)
{
    struct stat log = {};
    struct stat replay = {};
    if (!replayed || *replayed == "-" || ::stat(replayed->constData(), &replay) != 0)
        return false;
    const int found = name == "-" ? ::fstat(StandardOutput, &log) : ::stat(name.constData(), &log);
    return found == 0 && log.st_dev == replay.st_dev && log.st_ino == replay.st_ino;
}

std::string cannotOpen(const QByteArray &name)
{
    return name == "-"
               ? std::string("portlampen: cannot write the log to standard output")
               : "portlampen: cannot open the log file " + quotedFileName(name.toStdString());
}

} // namespace

bool openLog(const QByteArray &name, LogFile &file, bool standardOutputOpen,
             const std::optional<QByteArray> &replayed, LogColumns columns)
{
    if (name == "-" && !standardOutputOpen) {
        std::cerr << "portlampen: cannot write the log to standard output: it is closed\n";
        return false;
    }
    if (logIsTableFile(name)) {
        std::cerr << cannotOpen(name) << ": " << TableFileClash << '\n';
        return false;
    }
    if (isReplayedLog(name, replayed)) {
        std::cerr << cannotOpen(name) << ": it is the replayed log "
                  << quotedFileName(replayed->toStdString())
                  << ", which would get the replay's lines after its own\n";
        return false;
    }
    if (const std::string other = otherColumns(name, columns); !other.empty()) {
        std::cerr << "portlampen: cannot append to the log file "
                  << quotedFileName(name.toStdString()) << ": " << other << '\n';
        return false;
    }
    // A reader of the log that goes away (--log - | head) ends the log, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    return file.open(name, logHeader(columns));
}
