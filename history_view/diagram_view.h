#pragma once

#include "history_view/timing_diagram.h"
#include "history_view/view_range.h"
#include "measuring/measuring_state.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class ChangeStore;

// The timing diagram of a change store as a widget that measures: it draws the record and
// what is measured on it, and takes the keys, the wheel and the mouse. The view zooms and
// pans here; the cursors, the chosen row and the figures are the measuring state's. Every
// function has its key, an action of the window (history_actions.h).
class DiagramView : public QWidget
{
    Q_OBJECT

public:
    // end gives the record's newest instant on the axis: "now" while readings come in.
    DiagramView(const ChangeStore &store, std::function<RecordTime()> end,
                QWidget *parent = nullptr);

    const ChangeStore &store() const { return store_; }
    const ViewRange &view() const { return view_; }
    const MeasuringState &measuring() const { return measuring_; }
    // The cursors, the chosen row and the pulse found, as drawn.
    TimingDiagram::Marks marks() const;
    // The stretch of the record in view, in whole milliseconds.
    Stretch shownStretch() const;

    // The place on the axis at a point of the widget.
    AxisPlace timeAt(int x) const;
    QRect traces() const;
    QSize sizeHint() const override;
    // New readings: a following view moves on soon, by a few pixels at a time.
    void recordChanged();
    void showAll();
    void placeCursor(RecordTime at);
    // The cursor at a point of the traces, choosing its row, as a click does.
    void placeCursorAt(QPoint at);
    void placeSecondCursor(RecordTime at);
    void chooseRow(int row);

    // What the keys do; "Verlauf"'s actions call them.
    // Around the pointer when it is over the traces, else around the middle or "now".
    void zoomIn();
    void zoomOut();
    // Later for positive, by a fraction of the width.
    void pan(double fraction);
    void follow();
    // The cursor to the chosen row's next or previous change.
    void step(bool forward);
    // The cursor by a pixel; without one, into the middle of the view.
    void stepPixel(int direction);
    void placeCursorInMiddle();
    // The second cursor where the first is.
    void dropSecondCursor();
    void removeCursors();
    void jumpTo(MeasuringState::Extreme extreme);
    void copyPicture();

signals:
    // The cursors, the chosen row, the view or the record changed: the status is due anew.
    void changed();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ViewRange::Bounds bounds() const;
    double fractionAt(double x) const;
    // Around the pointer when it is over the traces, else around the middle or "now".
    double keyboardAnchor() const;
    void zoom(double factor, double fraction);
    // The view was moved by the user: figures over it are taken anew.
    void viewMoved();
    void changedNow();
    // Follows new readings: what was drawn is scrolled along, and only what the record added,
    // the ruler and the edges are drawn anew.
    void moveOn();
    void measureTraces();

    const ChangeStore &store_;
    std::function<RecordTime()> end_;
    ViewRange view_;
    MeasuringState measuring_;
    QTimer moveOn_;
    QRect traces_;
    int valueReach_ = 0;
    int rulerLabelWidth_ = 0;
    // The record's end and generation when the view last moved on: what lies before that end
    // is drawn already.
    RecordTime drawnEnd_;
    std::uint64_t drawnGeneration_ = 0;
    // The hatching's pattern moves with what is scrolled, so that the part drawn anew fits it.
    int patternOrigin_ = 0;
    double dragX_ = 0;
    double pressX_ = 0;
    bool dragged_ = false;
};
