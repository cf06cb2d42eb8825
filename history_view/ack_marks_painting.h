#pragma once

class ChangeStore;
class QPainter;
class QPalette;
class QRect;
class QRegion;
class ViewRange;

// How far a mark of the wake-ups by the port's interrupt reaches to either side of its pixel
// column, drawn and pointed at.
inline constexpr int AckMarkReach = 2;

// The wake-ups by the port's interrupt (--ack-interrupt) over the row of pin 10, ACK, whose edge
// raises it: a mark in each pixel column that holds any, however many, as their counts are the
// tooltip's and the figures'. Only exposed is drawn anew; the cost follows the marked columns,
// a binary search each.
void paintAckMarks(QPainter &painter, const QRect &row, const QRegion &exposed,
                   const ChangeStore &store, const ViewRange &view, const QPalette &palette);
