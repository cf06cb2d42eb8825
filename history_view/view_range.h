#pragma once

#include "history_view/axis_place.h"

// The stretch of the axis a view shows. Following, its right edge is the record's end, "now"
// while readings come in.
class ViewRange
{
public:
    static constexpr AxisLength LiveSpan = std::chrono::seconds(60);
    static constexpr AxisLength ShortestSpan = std::chrono::seconds(1);

    // The record's first and last instant on the axis.
    struct Bounds
    {
        AxisPlace begin;
        AxisPlace end;
    };

    AxisPlace start() const { return start_; }
    AxisLength span() const { return span_; }
    bool following() const { return following_; }
    AxisPlace timeAt(double fraction) const { return start_ + fraction * span_; }
    double fractionOf(AxisPlace time) const { return (time - start_) / span_; }

    // Keeps a following view at the record's end; a view that reached the end follows it.
    void update(Bounds bounds);
    // As update, but a following view moves by whole steps of its pixels, so that the picture
    // drawn before can be scrolled: its right edge is at the end or less than a pixel beyond.
    void moveOn(Bounds bounds, AxisLength perPixel);
    // Multiplies the span, from 1 s to the whole record, keeping the instant at fraction of
    // the width where it is. A following view zoomed at its right edge goes on following.
    void zoom(double factor, double fraction, Bounds bounds);
    // Moves by a fraction of the width, later for positive; reaching the end follows again.
    void pan(double fraction, Bounds bounds);
    void follow(Bounds bounds);
    // Shows the whole record, and goes on showing all of it as it grows, from its first
    // instant on, until the view is zoomed or moved.
    void showAll(Bounds bounds);
    // Moves as little as brings time into view, a tenth of the width in from the edge it was
    // beyond; a view that reaches the end follows it.
    void reveal(AxisPlace time, Bounds bounds);
    // Puts time in the middle.
    void centre(AxisPlace time, Bounds bounds);

private:
    void keepInside(Bounds bounds);

    AxisPlace start_{-LiveSpan};
    AxisLength span_ = LiveSpan;
    bool following_ = true;
    bool showingAll_ = false;
    // The record's end when the view was last set.
    AxisPlace recordEnd_;
};
