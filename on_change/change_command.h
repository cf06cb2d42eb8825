#pragma once

#include "on_change/command_output.h"
#include "on_change/deadline.h"
#include "on_change/put_together_report.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// --on-change: a command run through /bin/sh -c after each line of the log, with that line's
// fields in its environment (on_change/change_environment.h). It runs beside the reads and the
// log, never in their way: one run at a time, and the lines that come while it runs are put
// together into one run with the latest of them, and said at most once a minute. A run that
// outlasts the time limit is ended, with all it started. What it prints goes to diagnostics, a
// line at a time, each prefixed, within the bounds of on_change/command_output.h. A run that
// fails is said once for each exit status or signal.
class ChangeCommand : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds TimeLimit{10};
    // How long a run may take to end after SIGTERM before it is killed.
    static constexpr std::chrono::seconds TermGrace{2};

    // deadline keeps the time limit, reportPause the pause of the put-together report.
    ChangeCommand(QString command, std::ostream &diagnostics,
                  std::unique_ptr<Deadline> deadline = timerDeadline(),
                  std::unique_ptr<Deadline> reportPause = timerDeadline());
    // Ends a run still going, as the time limit would.
    ~ChangeCommand() override;

    // A line as the log has it, "time,value,pins…,lamps\n", whether or not a log is written.
    void lineLogged(std::string_view line);
    // Whether a run is going or a line waits for one.
    bool busy() const { return running_ != nullptr; }

signals:
    // A run has ended, or could not start.
    void runEnded();

private:
    enum class Ending
    {
        OnItsOwn,
        Terminated,
        Killed,
    };

    void start(const QProcessEnvironment &environment);
    void passOnOutput();
    void passOn(std::string_view line);
    void ended(int exitStatus, QProcess::ExitStatus how);
    void failed(int exitStatus, QProcess::ExitStatus how);
    void shellCouldNotRun(const std::string &why, int exitStatus);
    void couldNotStart();
    void signalRun(int signal);
    // Says line, the same for the same cause, only the first time.
    void sayOnce(const std::string &line);
    void next();

    QString command_;
    std::ostream &diagnostics_;
    std::unique_ptr<Deadline> deadline_;
    QProcess *running_ = nullptr;
    Ending ending_ = Ending::OnItsOwn;
    CommandOutput output_;
    std::string lastLine_;
    std::string previousLine_;
    std::optional<QProcessEnvironment> waiting_;
    int linesWaiting_ = 0;
    PutTogetherReport putTogether_;
    // The lines said once, as they were said: why runs could not start, and the shell's own
    // complaint that came with it, which is not passed on again.
    std::set<std::string> saidOnce_;
};
