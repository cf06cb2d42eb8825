#pragma once

#include "history_view/timing_diagram.h"
#include "history_view/view_range.h"

#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>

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

// Saves to name in the format its ending names (export/export_formats.h), a name of another
// ending as a log that --show-log and --replay read. Replaces the file only once it is
// complete. Returns why it failed, or nothing.
QString saveView(const ChangeStore &store, const SavedView &saved, const QString &name);
