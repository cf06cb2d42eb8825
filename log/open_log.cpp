#include "log/open_log.h"

#include "log/log_file.h"
#include "log/log_line.h"
#include "platform/file/quoted_file_name.h"
#include "table/table_file_clash.h"

#include <csignal>
#include <iostream>

bool openLog(const QByteArray &name, LogFile &file, bool standardOutputOpen)
{
    if (name == "-" && !standardOutputOpen) {
        std::cerr << "portlampen: cannot write the log to standard output: it is closed\n";
        return false;
    }
    if (logIsTableFile(name)) {
        std::cerr << (name == "-"
                          ? std::string("portlampen: cannot write the log to standard output")
                          : "portlampen: cannot open the log file " +
                                quotedFileName(name.toStdString()))
                  << ": " << TableFileClash << '\n';
        return false;
    }
    // A reader of the log that goes away (--log - | head) ends the log, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    return file.open(name, logHeader());
}
