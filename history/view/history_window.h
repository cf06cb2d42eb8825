#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class ChangeStore;
class DiagramView;
class QLabel;
class ViewRange;

// The "Verlauf" window: the timing diagram of a change store, live or from a log, with a
// status line under it that says what the cursor shows, and the pulse figures of the chosen
// row. Ctrl+S saves the stretch in view, F1 or ? lists the keys; the diagram has the rest.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // end gives the record's newest instant on the axis: "now" while readings come in.
    HistoryWindow(const ChangeStore &store, std::function<std::int64_t()> end,
                  QWidget *parent = nullptr);

    DiagramView &diagram() { return *diagram_; }
    const ViewRange &view() const;
    // The instant at a point of the diagram on the axis.
    double timeAt(int x) const;
    // New readings: a following view moves on soon, by a few pixels at a time.
    void recordChanged();
    void showAll();
    // Asks for a file and saves the stretch in view now to it, as a log or a picture.
    void saveAs();
    void showKeys();

private:
    void updateStatus();

    const ChangeStore &store_;
    DiagramView *diagram_;
    QLabel *status_;
    QLabel *figures_;
};
