#pragma once

#include "history_view/axis_place.h"
#include "vocabulary/record_time.h"

#include <QWidget>

#include <functional>
#include <memory>

class ChangeStore;
class DiagramView;
class HistoryActions;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QLabel;
class QScrollArea;
class ViewRange;
struct SavedView;

// The "Verlauf" window: the timing diagram of a change store, live or from a log, with a
// status line under it that says what the cursor shows, and the pulse figures of the chosen
// row. Its commands are the actions of history_actions.h, in its menus and on its keys.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // end gives the record's newest instant on the axis: "now" while readings come in.
    HistoryWindow(const ChangeStore &store, std::function<RecordTime()> end,
                  QWidget *parent = nullptr);
    ~HistoryWindow() override;

    const HistoryActions &actions() const { return *actions_; }
    DiagramView &diagram() { return *diagram_; }
    const ViewRange &view() const;
    // The place on the axis at a point of the diagram.
    AxisPlace timeAt(int x) const;
    // The least height at which its rows show whole, at their smallest, with the status lines.
    int smallestWholeHeight() const;
    // New readings: a following view moves on soon, by a few pixels at a time.
    void recordChanged();
    void showAll();
    // Asks for a log and opens it in a window of its own.
    void open();
    // Opens the log name in a window of its own and notes it among the last five opened; says
    // in a box why where it is not a log.
    void openLog(const QString &name);
    // Asks for a file and saves the stretch in view now to it, as a log or a picture.
    void saveAs();
    // The figures of the chosen row over the stretch measured, in a box to read and copy.
    void showFigures();
    void showKeys();
    // Said at the status line's end from now on: where the record comes from, when that matters.
    void setRecordNote(const QString &note);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void save(const SavedView &saved, const QString &name);
    void updateStatus();
    void fillRecent();

    const ChangeStore &store_;
    DiagramView *diagram_;
    QScrollArea *rows_;
    QLabel *status_;
    QLabel *figures_;
    QString recordNote_;
    std::unique_ptr<HistoryActions> actions_;
    QMenu *recent_;
};
