#include "app/window_run.h"

#include "app/termination_reaction.h"
#include "history/view/history_window.h"
#include "log/input_log.h"
#include "sources/input_source.h"
#include "table/table_exit_status.h"
#include "window/window_placement.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QSessionManager>

#include <iostream>

namespace {

// A day at ten changes a second, with room to spare.
constexpr std::size_t LiveChanges = 1'000'000;

} // namespace

WindowRun::WindowRun(InputSource &source, PortReader &reader, const Options &options)
    : source_(source), log_(options.log), record_(LiveChanges)
{
    // Nothing has been typed during the start-up boxes: a signal then ends the program at once.
    endOnSignal(terminationSignals_);
    window_ = std::make_unique<TForm1>(reader);
    window_->setInputNote(source.note());
    QObject::connect(&source, &InputSource::noteChanged, window_.get(), &TForm1::setInputNote);
    // Before the record's own: sampling starts with polling, and has stopped when the last
    // samples are taken.
    QObject::connect(window_.get(), &TForm1::pollingStarted, &source, &InputSource::pollingStarted);
    QObject::connect(window_.get(), &TForm1::pollingStopped, &source, &InputSource::pollingStopped);

    QObject::connect(window_.get(), &TForm1::pollingStarted, window_.get(), [this] {
        sampleMerge_.restart();
        if (log_)
            log_->pollingStarted();
    });
    QObject::connect(window_.get(), &TForm1::ticked, window_.get(),
                     [this](PortReading shown, LampSet lit) { tick(shown, lit); });
    QObject::connect(window_.get(), &TForm1::pollingStopped, window_.get(), [this] {
        if (const std::optional<PortSamples> samples = source_.takeSamples())
            recordSamples(*samples);
        if (history_)
            history_->recordChanged();
    });

    // The session is ending: the table is written as a close writes it, and the program runs
    // on until the session ends it.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, window_.get(),
                     [this](QSessionManager &session) {
                         if (!session.allowsInteraction()) {
                             window_->saveTable();
                             return;
                         }
                         bool CanClose = false;
                         window_->FormCloseQuery(window_.get(), CanClose);
                         if (!CanClose)
                             session.cancel();
                         session.release();
                     });

    if (options.history) {
        history_ = std::make_unique<HistoryWindow>(
            record_, [this] { return record_.axisTime(QDateTime::currentMSecsSinceEpoch()); });
        // Closing "Verlauf" alone leaves the program running; closing Form1 ends both.
        history_->setAttribute(Qt::WA_QuitOnClose, false);
        // Form1 keeps the keyboard.
        history_->setAttribute(Qt::WA_ShowWithoutActivating);
        QObject::connect(window_.get(), &TForm1::pollingStarted, history_.get(),
                         [this] { record_.startRun(); });
    }
}

void WindowRun::tick(const PortReading &shown, LampSet lit)
{
    if (const std::optional<PortSamples> samples = source_.takeSamples())
        recordSamples(*samples);
    else
        handOn(QDateTime::currentMSecsSinceEpoch(), shown, lit);
    if (history_)
        history_->recordChanged();
}

void WindowRun::recordSamples(const PortSamples &samples)
{
    // Taken all the same, so that they do not pile up.
    if (!log_ && !history_)
        return;
    const auto lampsFor = [this](const PortReading &reading) {
        return window_->lampsLitFor(reading);
    };
    for (const SampleMerge::Entry &entry : sampleMerge_.merge(samples, lampsFor))
        handOn(entry.msecsSinceEpoch, entry.reading, entry.lit);
}

void WindowRun::handOn(std::int64_t msecsSinceEpoch, const PortReading &reading, LampSet lit)
{
    if (log_)
        log_->record(msecsSinceEpoch, reading, lit);
    if (history_)
        record_.record(msecsSinceEpoch, ChangeStore::state(reading, lit));
}

WindowRun::~WindowRun() = default;

void WindowRun::show()
{
    if (history_) {
        // Beside Form1's frame, which is known once Form1 is on the screen.
        whenFirstOnScreen(window_.get(), [this] {
            placeBeside(*history_, *window_);
            // Where there is no room beside or below Form1, all of it on the screen still.
            keepOnScreenWhenShown(history_.get());
            history_->show();
        });
    }
    window_->show();
    closeOnSignal(terminationSignals_, *window_);
}

int WindowRun::exitStatus() const
{
    return tableExitStatus(window_->tableUnwritten() ? TableAtEnd::UnwrittenAfterItsMessage
                                                     : TableAtEnd::Written,
                           std::cerr);
}
