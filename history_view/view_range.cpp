#include "history_view/view_range.h"

#include <algorithm>
#include <cmath>

// A view that showed the record's end (the whole record of an old log, one zoomed out to it)
// follows it once it grows.
void ViewRange::update(Bounds bounds)
{
    following_ = following_ || start_ + span_ >= recordEnd_;
    recordEnd_ = bounds.end;
    if (showingAll_) {
        span_ = std::max(bounds.end - bounds.begin, ShortestSpan);
        start_ = bounds.begin;
    } else if (following_) {
        start_ = bounds.end - span_;
    }
}

void ViewRange::moveOn(Bounds bounds, AxisLength perPixel)
{
    const AxisPlace before = start_;
    update(bounds);
    // Whole pixels, so that the picture scrolls; a view of all of it grows instead.
    if (following_ && !showingAll_)
        start_ = before + std::ceil((start_ - before) / perPixel) * perPixel;
}

void ViewRange::zoom(double factor, double fraction, Bounds bounds)
{
    showingAll_ = false;
    const AxisPlace anchor = timeAt(fraction);
    const AxisLength longest = std::max({bounds.end - bounds.begin, ShortestSpan, span_});
    span_ = std::clamp(span_ * factor, ShortestSpan, longest);
    following_ = following_ && fraction >= 1;
    start_ = anchor - fraction * span_;
    keepInside(bounds);
}

void ViewRange::pan(double fraction, Bounds bounds)
{
    showingAll_ = false;
    start_ += fraction * span_;
    following_ = start_ + span_ >= bounds.end;
    keepInside(bounds);
}

void ViewRange::follow(Bounds bounds)
{
    showingAll_ = false;
    following_ = true;
    update(bounds);
}

void ViewRange::showAll(Bounds bounds)
{
    following_ = false;
    showingAll_ = true;
    span_ = std::max(bounds.end - bounds.begin, ShortestSpan);
    start_ = bounds.begin;
    recordEnd_ = bounds.end;
}

void ViewRange::reveal(AxisPlace time, Bounds bounds)
{
    constexpr double Inset = 0.1;
    if (time < start_)
        start_ = time - Inset * span_;
    else if (time > start_ + span_)
        start_ = time - (1 - Inset) * span_;
    else
        return;
    showingAll_ = false;
    following_ = start_ + span_ >= bounds.end;
    keepInside(bounds);
}

void ViewRange::centre(AxisPlace time, Bounds bounds)
{
    showingAll_ = false;
    start_ = time - span_ / 2;
    following_ = false;
    keepInside(bounds);
}

// At least half the view shows the record.
void ViewRange::keepInside(Bounds bounds)
{
    recordEnd_ = bounds.end;
    if (following_) {
        start_ = bounds.end - span_;
        return;
    }
    start_ = std::clamp(start_, bounds.begin - span_ / 2,
                        std::max(bounds.end - span_ / 2, bounds.begin - span_ / 2));
}
