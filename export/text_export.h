#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

class ChangeStore;

// A writer of a text format: the stretch from to to of the record, handed to write in pieces;
// false from write stops it, and is returned.
using TextWriter = bool (*)(const ChangeStore &store, std::int64_t from, std::int64_t to,
                            const std::function<bool(std::string_view)> &write);

// Writes the stretch as writer makes it to the file name, a piece at a time, and replaces the
// file only once it is complete. Needs no display. Returns why it failed, or nothing.
QString exportText(TextWriter writer, const ChangeStore &store, std::int64_t from, std::int64_t to,
                   const QString &name);
