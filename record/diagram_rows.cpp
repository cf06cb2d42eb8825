#include "record/diagram_rows.h"

#include "vocabulary/status_pins.h"

namespace DiagramRows {

namespace {

const StatusPin &pinOf(int row)
{
    return StatusPins[std::size_t(row - FirstPin)];
}

} // namespace

bool isLamp(int row)
{
    return row >= FirstLamp;
}

QString label(int row)
{
    if (row == Value)
        return QStringLiteral("Wert");
    if (!isLamp(row))
        return QStringLiteral("Pin %1 %2")
            .arg(pinOf(row).pin)
            .arg(QLatin1String(pinOf(row).signal));
    return QStringLiteral("Lampe %1").arg(row - FirstLamp + 1);
}

ChangeStore::State bits(int row)
{
    if (row == Value)
        return ChangeStore::ValueMask;
    if (!isLamp(row))
        return ChangeStore::valueBit(pinOf(row).bit);
    return ChangeStore::lampBit(std::size_t(row - FirstLamp));
}

bool high(ChangeStore::State state, int row)
{
    const bool set = (state & bits(row)) != 0;
    return !isLamp(row) && pinOf(row).inverted ? !set : set;
}

} // namespace DiagramRows
