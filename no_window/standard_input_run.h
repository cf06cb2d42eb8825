#pragma once

#include "no_window/table_without_window.h"
#include "table/lamp_table.h"

#include <QObject>

#include <iosfwd>
#include <string>

#include <unistd.h>

class Recorder;
class StdinValues;

// --no-window --replay -: standard input as a recording that nobody watches. Each value becomes
// a reading at the time it arrived, lit by werte.dat, in the record, which makes a line of it
// where it changes the value or the lamps; no tick samples the values, so none is lost between
// two ticks. The end of the input ends the run.
class StandardInputRun : public QObject
{
    Q_OBJECT

public:
    // The record's log is open by now. Reads standard input unless told another descriptor.
    explicit StandardInputRun(Recorder &recorder, std::ostream &diagnostics,
                              int descriptor = STDIN_FILENO);

    // Reads werte.dat, saying on diagnostics when it cannot, says where the values come from,
    // and takes them as they arrive.
    void start();
    // No more values go into the record.
    void stop();
    // What a SIGHUP reads again besides the log, for its line: the table.
    std::string readAgain() { return readTableWithoutWindow(table_).said; }

signals:
    // The input has ended, and every value it gave is in the record.
    void inputEnded();

private:
    Recorder &recorder_;
    std::ostream &diagnostics_;
    int descriptor_;
    LampTable table_;
    StdinValues *values_ = nullptr;
};
