#include "no_window/run_without_window.h"

#include "log/skipped_lines_line.h"
#include "no_window/no_window_run.h"
#include "no_window/record_without_window.h"
#include "no_window/replay_without_window.h"
#include "no_window/standard_input_run.h"
#include "no_window/table_without_window.h"
#include "platform/file/quoted_file_name.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "replay/record_file.h"
#include "sources/choose_input_source.h"
#include "table/lamp_table.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>

namespace {

int replayFile(const CommandLine &commandLine, bool standardOutputOpen)
{
    const QByteArray &name = *commandLine.replayFile;
    if (replayRefused(commandLine, std::cerr))
        return 2;
    const RecordFile file = readRecordFile(name);
    if (!file.error.empty()) {
        std::cerr << "portlampen: cannot replay " << quotedFileName(name.toStdString()) << ": "
                  << file.error << '\n';
        return 2;
    }
    if (file.skippedLines > 0)
        std::cerr << skippedLinesLine(name, file.skippedLines, file.firstSkippedLine);

    RecordWithoutWindow record(commandLine, file.columns);
    if (!record.open(commandLine, standardOutputOpen))
        return 2;
    LampTable table;
    if (const TableReading reading = readTableWithoutWindow(table); !reading.read)
        std::cerr << "portlampen: " << reading.said << '\n';
    replayWithoutWindow(file.records, table, record.recorder());
    // A command still running, or waiting to, has its turn before the end.
    record.recorder().awaitCommand();
    record.recorder().stopMqtt();
    return record.exitStatus();
}

int recordStandardInput(const CommandLine &commandLine, bool standardOutputOpen)
{
    if (replayRefused(commandLine, std::cerr))
        return 2;
    RecordWithoutWindow record(commandLine);
    if (!record.open(commandLine, standardOutputOpen))
        return 2;
    StandardInputRun run(record.recorder(), std::cerr);
    QObject::connect(&run, &StandardInputRun::inputEnded, &run, &QCoreApplication::quit);
    return recordUntilTheEnd(record, run);
}

} // namespace

int runWithoutWindow(int &argc, char *argv[], const CommandLine &commandLine,
                     bool standardOutputOpen)
{
    // No platform plugin, no display: Qt's options of a window are no options here.
    QCoreApplication application(argc, argv);
    if (!commandLine.unknown.isEmpty())
        return commandLineError(unknownArgumentsError(commandLine.unknown));
    if (commandLine.replayFile)
        return *commandLine.replayFile == "-" ? recordStandardInput(commandLine, standardOutputOpen)
                                              : replayFile(commandLine, standardOutputOpen);

    RecordWithoutWindow record(commandLine);
    const std::unique_ptr<InputSource> source = chooseInputSource(commandLine, std::cerr);
    if (!source)
        return 2;
    if (!record.open(commandLine, standardOutputOpen))
        return 2;
    NoWindowRun run(*source, record.recorder());
    return recordUntilTheEnd(record, run);
}
