#include "on_change/change_command.h"

#include "on_change/change_environment.h"

#include <ostream>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int ShellCouldNotStart = -1;
// What sh ends with when it cannot run a command.
constexpr int NotExecutable = 126;
constexpr int NotFound = 127;

} // namespace

ChangeCommand::ChangeCommand(QString command, std::ostream &diagnostics,
                             std::unique_ptr<Deadline> deadline)
    : command_(std::move(command)), diagnostics_(diagnostics), deadline_(std::move(deadline))
{}

ChangeCommand::~ChangeCommand()
{
    if (!running_)
        return;
    running_->disconnect(this);
    signalRun(SIGKILL);
    running_->waitForFinished();
}

void ChangeCommand::lineLogged(std::string_view line)
{
    QProcessEnvironment environment =
        changeEnvironment(line, previousLine_, QProcessEnvironment::systemEnvironment());
    previousLine_ = line;
    if (!running_) {
        start(environment);
        return;
    }
    waiting_ = std::move(environment);
    ++linesWaiting_;
}

void ChangeCommand::start(const QProcessEnvironment &environment)
{
    running_ = new QProcess(this);
    ending_ = Ending::OnItsOwn;
    running_->setProcessEnvironment(environment);
    running_->setProcessChannelMode(QProcess::MergedChannels);
    running_->setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that the time limit ends what the shell started too.
    running_->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(running_, &QProcess::readyReadStandardOutput, this, &ChangeCommand::passOnOutput);
    connect(running_, &QProcess::finished, this, &ChangeCommand::ended);
    connect(running_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            couldNotStart();
    });
    running_->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command_});
    deadline_->set(TimeLimit, [this] {
        ending_ = Ending::Terminated;
        signalRun(SIGTERM);
        deadline_->set(TermGrace, [this] {
            ending_ = Ending::Killed;
            signalRun(SIGKILL);
        });
    });
}

void ChangeCommand::signalRun(int signal)
{
    if (const qint64 group = running_->processId(); group > 0)
        ::kill(pid_t(-group), signal);
}

void ChangeCommand::passOnOutput()
{
    unfinishedLine_ += running_->readAllStandardOutput();
    qsizetype start = 0;
    for (qsizetype end; (end = unfinishedLine_.indexOf('\n', start)) >= 0; start = end + 1)
        passOn(unfinishedLine_.mid(start, end - start));
    unfinishedLine_.remove(0, start);
}

void ChangeCommand::passOn(const QByteArray &line)
{
    lastLine_ = line;
    if (complaintsSaid_.contains(line))
        return;
    diagnostics_ << "portlampen: on-change: " << line.toStdString() << '\n' << std::flush;
}

void ChangeCommand::ended(int exitStatus, QProcess::ExitStatus how)
{
    deadline_->cancel();
    passOnOutput();
    if (!unfinishedLine_.isEmpty())
        passOn(unfinishedLine_);
    unfinishedLine_.clear();
    switch (ending_) {
    case Ending::Terminated:
        diagnostics_ << "portlampen: on-change: the command ran longer than " << TimeLimit.count()
                     << " s and was ended with SIGTERM\n";
        break;
    case Ending::Killed:
        diagnostics_ << "portlampen: on-change: the command ran longer than " << TimeLimit.count()
                     << " s, did not end within " << TermGrace.count()
                     << " s of SIGTERM, and was killed with SIGKILL\n";
        break;
    case Ending::OnItsOwn:
        if (how == QProcess::NormalExit && exitStatus == NotFound) {
            complaintsSaid_.insert(lastLine_);
            sayOnce(NotFound, "portlampen: on-change: the command could not be run: not found "
                              "(/bin/sh ended with status 127); said once");
        } else if (how == QProcess::NormalExit && exitStatus == NotExecutable) {
            complaintsSaid_.insert(lastLine_);
            sayOnce(NotExecutable, "portlampen: on-change: the command could not be run: not "
                                   "executable (/bin/sh ended with status 126); said once");
        }
        break;
    }
    diagnostics_ << std::flush;
    next();
}

void ChangeCommand::couldNotStart()
{
    deadline_->cancel();
    sayOnce(ShellCouldNotStart, "portlampen: on-change: cannot start /bin/sh: " +
                                    running_->errorString().toStdString() + "; said once");
    next();
}

void ChangeCommand::sayOnce(int reason, const std::string &line)
{
    if (reasonsSaid_.insert(reason).second)
        diagnostics_ << line << '\n' << std::flush;
}

void ChangeCommand::next()
{
    running_->deleteLater();
    running_ = nullptr;
    lastLine_.clear();
    if (waiting_) {
        if (linesWaiting_ > 1)
            diagnostics_ << "portlampen: on-change: " << linesWaiting_
                         << " lines came while the command ran; it runs once, for the latest\n"
                         << std::flush;
        const QProcessEnvironment environment = std::move(*waiting_);
        waiting_.reset();
        linesWaiting_ = 0;
        start(environment);
    }
    // Said once the waiting run is under way: the end of a run without a window waits while
    // the command is busy, and must not end before the latest line's run.
    emit runEnded();
}
