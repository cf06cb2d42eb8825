#pragma once

#include "vocabulary/record_time.h"

#include <QString>

#include <functional>
#include <string_view>

class ChangeStore;

// A writer of a text format: the stretch from to to of the record, handed to write in pieces;
// false from write stops it, and is returned.
using TextWriter = bool (*)(const ChangeStore &store, RecordTime from, RecordTime to,
                            const std::function<bool(std::string_view)> &write);

// Writes the stretch as writer makes it to the file name, a piece at a time, and replaces the
// file only once it is complete. Needs no display. Returns why it failed, or nothing.
QString exportText(TextWriter writer, const ChangeStore &store, RecordTime from, RecordTime to,
                   const QString &name);
