#pragma once

#include "history_view/history_window.h"

#include <QApplication>

// "Verlauf" as a person finds it, among the windows on the screen; nullptr where there is none.
inline HistoryWindow *verlaufWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *history = qobject_cast<HistoryWindow *>(widget);
            history && history->objectName() == QLatin1String("Verlauf"))
            return history;
    }
    return nullptr;
}
