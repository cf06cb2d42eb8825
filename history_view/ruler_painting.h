#pragma once

class ChangeStore;
class QPainter;
class QPalette;
class QRect;
class ViewRange;

// The time axis over the traces of the timing diagram in area: marks at whole steps of local
// time, counted in clock time between the places where the clock was set back, and a dashed
// line through all rows at each of them.
void paintRuler(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
                const ViewRange &view, const QPalette &palette);
