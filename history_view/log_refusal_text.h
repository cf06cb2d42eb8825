#pragma once

#include "log/log_follower.h"

#include <QString>

// Why a log cannot be shown, in German, for a box of "Verlauf": "Das Protokoll „x.csv“ kann
// nicht gezeigt werden: es ist kein Protokoll von portlampen --log (die erste Zeile ist eine
// andere)." Standard error says the same in English.
QString logRefusalText(const QString &name, const LogFollower::Refusal &refusal);
