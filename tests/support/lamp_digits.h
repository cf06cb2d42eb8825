#pragma once

#include "vocabulary/lamp_set.h"

#include <QString>

// Lamps named by their numbers in order, as the log's lamps column writes them: "13" for lamps
// 1 and 3.

inline LampSet lampsFromDigits(const QString &digits)
{
    LampSet lamps;
    for (const QChar digit : digits)
        lamps.set(std::size_t(digit.digitValue() - 1));
    return lamps;
}

inline QString digitsOf(const LampSet &lamps)
{
    QString digits;
    for (std::size_t n = 0; n < lamps.size(); ++n) {
        if (lamps.test(n))
            digits += QString::number(n + 1);
    }
    return digits;
}
