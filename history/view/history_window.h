#pragma once

#include "view_range.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class ChangeStore;

// The "Verlauf" window: the timing diagram of a change store, live or from a log. The wheel
// and + and - zoom, dragging and the arrow keys pan, End follows the newest readings, Home
// shows the whole record, Ctrl+C copies the picture; the pointer's tooltip tells the state.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // end gives the record's newest instant on the axis: "now" while readings come in.
    HistoryWindow(const ChangeStore &store, std::function<std::int64_t()> end,
                  QWidget *parent = nullptr);

    const ViewRange &view() const { return view_; }
    // The instant at a point of the widget on the axis.
    double timeAt(int x) const;
    // New readings: a following view moves on soon, by a few pixels at a time.
    void recordChanged();
    void showAll();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect traces() const;
    ViewRange::Bounds bounds() const;
    double fractionAt(double x) const;
    // Around the pointer when it is over the traces, else around the middle or "now".
    double keyboardAnchor() const;
    void zoom(double factor, double fraction);

    const ChangeStore &store_;
    std::function<std::int64_t()> end_;
    ViewRange view_;
    QTimer moveOn_;
    double dragX_ = 0;
};
