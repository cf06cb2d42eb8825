#pragma once

class ChangeStore;
class QFontMetrics;
class QPainter;
class QPalette;
class QRect;
class QRegion;
class ViewRange;

// Whether the ruler's marks carry their dates: where the view spans midnight.
bool rulerShowsDates(const ChangeStore &store, const ViewRange &view);
// How wide a time on the ruler can be, in pixels.
int rulerLabelWidth(const QFontMetrics &metrics);

// The time axis over the traces of the timing diagram in area: marks at whole steps of local
// time, counted in clock time between the places where the clock was set back, and a dashed
// line through all rows at each of them. Only the labels that meet exposed are drawn.
void paintRuler(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
                const ViewRange &view, const QPalette &palette, const QRegion &exposed);
