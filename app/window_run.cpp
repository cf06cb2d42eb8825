#include "app/window_run.h"

#include "app/display_loss.h"
#include "app/termination_reaction.h"
#include "history_view/history_window.h"
#include "polling/recorder.h"
#include "record/change_store.h"
#include "sources/input_source.h"
#include "table/table_exit_status.h"
#include "window/window_placement.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <iostream>

WindowRun::WindowRun(InputSource &source, Recorder &recorder, const Options &options)
    : polling_(source, recorder,
               [this](const PortReading &reading) { return window_->lampsLitFor(reading); })
{
    // Nothing has been typed during the start-up boxes: a signal then ends the program at once.
    endOnSignal(terminationSignals_);
    window_ = std::make_unique<TForm1>(polling_.reader());
    window_->setInputNote(source.note());
    QObject::connect(&source, &InputSource::noteChanged, window_.get(), &TForm1::setInputNote);
    QObject::connect(window_.get(), &TForm1::pollingStarted, &polling_, &Polling::pollingStarted);
    QObject::connect(window_.get(), &TForm1::ticked, &polling_, &Polling::tick);
    QObject::connect(window_.get(), &TForm1::pollingStopped, &polling_, &Polling::pollingStopped);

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

    if (ChangeStore *record = options.history) {
        if (options.ackInterrupts) {
            record->keepAckInterrupts();
            record->keepMicroseconds();
        }
        history_ = std::make_unique<HistoryWindow>(
            *record, [record] { return record->axisTime(nowToTheMillisecond()); });
        // Closing "Verlauf" alone leaves the program running; closing Form1 ends both.
        history_->setAttribute(Qt::WA_QuitOnClose, false);
        // Form1 keeps the keyboard.
        history_->setAttribute(Qt::WA_ShowWithoutActivating);
        QObject::connect(&recorder, &Recorder::runStarted, history_.get(),
                         [record] { record->startRun(); });
        QObject::connect(
            &recorder, &Recorder::recorded, history_.get(), [record](const RecordEntry &entry) {
                record->record(entry.time, ChangeStore::state(entry.reading, entry.lit));
                if (entry.ackInterrupts)
                    record->recordAckInterrupts(entry.time, entry.ackInterrupts->count);
            });
        // After the readings of a tick, and the last ones of a run.
        QObject::connect(window_.get(), &TForm1::ticked, history_.get(),
                         &HistoryWindow::recordChanged);
        QObject::connect(window_.get(), &TForm1::pollingStopped, history_.get(),
                         &HistoryWindow::recordChanged);
    }
}

WindowRun::~WindowRun()
{
    // Closed while polling: what was read since the last tick goes into the record too.
    polling_.pollingStopped();
}

void WindowRun::show()
{
    if (history_) {
        // Beside Form1's frame, which is known once Form1 is on the screen.
        whenFirstOnScreen(window_.get(), [this] {
            showBeside(*history_, *window_, history_->smallestWholeHeight());
        });
    }
    window_->show();
    closeOnSignal(terminationSignals_, *window_);
    saveTableWhenTheDisplayGoes(*window_);
}

int WindowRun::exitStatus() const
{
    return tableExitStatus(window_->tableUnwritten() ? TableAtEnd::UnwrittenAfterItsMessage
                                                     : TableAtEnd::Written,
                           std::cerr);
}
