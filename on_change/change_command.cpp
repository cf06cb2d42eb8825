#include "on_change/change_command.h"

#include "on_change/change_environment.h"

#include <ostream>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

const std::string OwnPrefix = "portlampen: on-change: ";
// What sh ends with when it cannot run a command.
constexpr int NotExecutable = 126;
constexpr int NotFound = 127;

} // namespace

ChangeCommand::ChangeCommand(QString command, std::ostream &diagnostics,
                             std::unique_ptr<Deadline> deadline,
                             std::unique_ptr<Deadline> reportPause)
    : command_(std::move(command)), diagnostics_(diagnostics), deadline_(std::move(deadline)),
      putTogether_(diagnostics, std::move(reportPause))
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
    if (waiting_)
        addAckInterrupts(*waiting_, environment);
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
    const QByteArray bytes = running_->readAllStandardOutput();
    output_.take(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                 [this](std::string_view line) { passOn(line); });
}

void ChangeCommand::passOn(std::string_view line)
{
    lastLine_ = line;
    const std::string said = OwnPrefix + lastLine_;
    if (!saidOnce_.contains(said))
        diagnostics_ << said << '\n' << std::flush;
}

void ChangeCommand::ended(int exitStatus, QProcess::ExitStatus how)
{
    deadline_->cancel();
    passOnOutput();
    const CommandOutput::LeftOut leftOut =
        output_.finish([this](std::string_view line) { passOn(line); });
    if (leftOut.lines > 0)
        diagnostics_ << OwnPrefix << "left out " << leftOut.lines << " more lines ("
                     << leftOut.bytes << " bytes) that the command printed in this run: a run "
                     << "passes on " << CommandOutput::LinesPerRun << " lines at most\n";
    switch (ending_) {
    case Ending::Terminated:
        diagnostics_ << OwnPrefix << "the command ran longer than " << TimeLimit.count()
                     << " s and was ended with SIGTERM\n";
        break;
    case Ending::Killed:
        diagnostics_ << OwnPrefix << "the command ran longer than " << TimeLimit.count()
                     << " s, did not end within " << TermGrace.count()
                     << " s of SIGTERM, and was killed with SIGKILL\n";
        break;
    case Ending::OnItsOwn:
        failed(exitStatus, how);
        break;
    }
    diagnostics_ << std::flush;
    next();
}

void ChangeCommand::failed(int exitStatus, QProcess::ExitStatus how)
{
    if (how == QProcess::CrashExit) {
        // QProcess gives the signal as the exit code of a crash.
        const char *name = ::sigabbrev_np(exitStatus);
        sayOnce(OwnPrefix + "the command was ended by signal " + std::to_string(exitStatus) +
                (name ? std::string(" (SIG") + name + ")" : std::string()) +
                "; said once for each signal");
    } else if (exitStatus == NotFound) {
        shellCouldNotRun("not found", exitStatus);
    } else if (exitStatus == NotExecutable) {
        shellCouldNotRun("not executable", exitStatus);
    } else if (exitStatus != 0) {
        sayOnce(OwnPrefix + "the command ended with status " + std::to_string(exitStatus) +
                "; said once for each status");
    }
}

// The shell's complaint, the last line of the run, was passed on; from now on it is held back.
void ChangeCommand::shellCouldNotRun(const std::string &why, int exitStatus)
{
    saidOnce_.insert(OwnPrefix + lastLine_);
    sayOnce(OwnPrefix + "the command could not be run: " + why + " (/bin/sh ended with status " +
            std::to_string(exitStatus) + "); said once");
}

void ChangeCommand::couldNotStart()
{
    deadline_->cancel();
    sayOnce(OwnPrefix + "cannot start /bin/sh: " + running_->errorString().toStdString() +
            "; said once");
    next();
}

void ChangeCommand::sayOnce(const std::string &line)
{
    if (saidOnce_.insert(line).second)
        diagnostics_ << line << '\n' << std::flush;
}

void ChangeCommand::next()
{
    running_->deleteLater();
    running_ = nullptr;
    lastLine_.clear();
    if (waiting_) {
        if (linesWaiting_ > 1)
            putTogether_.putTogether(linesWaiting_);
        const QProcessEnvironment environment = std::move(*waiting_);
        waiting_.reset();
        linesWaiting_ = 0;
        start(environment);
    }
    // Said once the waiting run is under way: the end of a run without a window waits while
    // the command is busy, and must not end before the latest line's run.
    emit runEnded();
}
