#pragma once

#include "history/pulse_figures.h"
#include "history/view/timing_diagram.h"
#include "history/view_range.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class ChangeStore;

// The timing diagram of a change store as a widget that measures: the view zooms and pans,
// a cursor and a second one mark instants, a chosen row is the one the cursor steps through
// and whose pulse figures are taken. Every function has its key; see keyPressEvent().
class DiagramView : public QWidget
{
    Q_OBJECT

public:
    // A stretch of the axis, from <= to.
    struct Stretch
    {
        std::int64_t from;
        std::int64_t to;
    };

    // end gives the record's newest instant on the axis: "now" while readings come in.
    DiagramView(const ChangeStore &store, std::function<std::int64_t()> end,
                QWidget *parent = nullptr);

    const ChangeStore &store() const { return store_; }
    const ViewRange &view() const { return view_; }
    const TimingDiagram::Marks &marks() const { return marks_; }
    std::optional<std::int64_t> cursor() const { return marks_.cursor; }
    std::optional<std::int64_t> second() const { return marks_.second; }
    int row() const { return marks_.chosenRow; }
    // Between the two cursors, or the view when there are not two. After a jump to a pulse
    // the figures keep the stretch they were taken over until the view or a cursor is moved.
    Stretch figuresStretch() const;
    const PulseFigures &figures() const;
    // What the last jump found, to be said: "kürzester Puls hoch: …"; empty otherwise.
    const QString &found() const { return found_; }

    // The instant at a point of the widget on the axis.
    double timeAt(int x) const;
    QRect traces() const;
    // New readings: a following view moves on soon, by a few pixels at a time.
    void recordChanged();
    void showAll();
    void placeCursor(std::int64_t at);
    void placeSecond(std::int64_t at);
    void chooseRow(int row);

signals:
    // The cursors, the chosen row, the view or the record changed: the status is due anew.
    void changed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Extreme
    {
        ShortestHigh,
        LongestHigh,
        ShortestLow,
        LongestLow
    };

    ViewRange::Bounds bounds() const;
    double fractionAt(double x) const;
    // Around the pointer when it is over the traces, else around the middle or "now".
    double keyboardAnchor() const;
    void zoom(double factor, double fraction);
    void pan(double fraction);
    // The view was moved by the user: figures over it are taken anew.
    void viewMoved();
    void step(bool forward);
    void stepPixel(int direction);
    void jumpTo(Extreme extreme);
    void forgetFound();
    void changedNow();

    const ChangeStore &store_;
    std::function<std::int64_t()> end_;
    ViewRange view_;
    TimingDiagram::Marks marks_;
    std::optional<Stretch> keptStretch_;
    QString found_;
    QTimer moveOn_;
    double dragX_ = 0;
    double pressX_ = 0;
    bool dragged_ = false;

    // The figures of the last stretch and row asked for, kept while the record is the same.
    struct FiguresKey
    {
        int row;
        Stretch stretch;
        std::size_t changes;
        std::int64_t end;
        bool operator==(const FiguresKey &other) const
        {
            return row == other.row && stretch.from == other.stretch.from &&
                   stretch.to == other.stretch.to && changes == other.changes && end == other.end;
        }
    };
    mutable std::optional<FiguresKey> figuresKey_;
    mutable PulseFigures figures_;
};
