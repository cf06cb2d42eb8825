#include "history_inputs.h"

#include "change_store.h"
#include "history_window.h"
#include "main_window.h"

#include <QDateTime>

void recordInputs(TForm1 &window, ChangeStore &store, HistoryWindow &history)
{
    QObject::connect(&window, &TForm1::pollingStarted, &history, [&store] { store.startRun(); });
    QObject::connect(
        &window, &TForm1::ticked, &history, [&store, &history](int shownValue, LampSet lit) {
            store.record(QDateTime::currentMSecsSinceEpoch(), ChangeStore::state(shownValue, lit));
            history.recordChanged();
        });
}
