#pragma once

#include "history_view/timing_diagram.h"
#include "history_view/view_range.h"

#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>

#include <cstdint>

class ChangeStore;

// What Ctrl+S saves: the stretch of the record in view when it was pressed, and the diagram as
// it was drawn then. The record goes on meanwhile; what it still holds of the stretch is saved.
struct SavedView
{
    ViewRange view;
    TimingDiagram::Marks marks;
    QSize size;
    QPalette palette;
    QFont font;
};

// Saves to name by its ending: ".png" a picture, ".svg" a picture for a report, ".vcd" a value
// change dump for the analyser tools (sigrok, GTKWave), anything else
// the stretch as a log that --show-log and --replay read. Replaces the file only once it is
// complete. Returns why it failed, or nothing.
QString saveView(const ChangeStore &store, const SavedView &saved, const QString &name);

// The stretch from to to of the record as a log, and as a value change dump; neither needs a
// display.
QString saveLog(const ChangeStore &store, std::int64_t from, std::int64_t to, const QString &name);
QString saveVcd(const ChangeStore &store, std::int64_t from, std::int64_t to, const QString &name);
