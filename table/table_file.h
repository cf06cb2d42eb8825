#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class LampTable;
struct LampRow;

// The lamp table is stored as two lines per data row, value cell then lamp cell, every line
// ended by CR LF, bytes unchanged, nothing else in the file.
inline const QString TableFileName = QStringLiteral("werte.dat");

// Both report failure as false and name no cause; the caller shows its message.
bool loadTableFile(const QString &path, LampTable &table);
bool saveTableFile(const QString &path, const LampTable &table);

// What the two read and write, on bytes in memory: any bytes give rows, ending with one empty.
std::vector<LampRow> tableRowsFromBytes(std::string_view bytes);
std::string tableFileBytes(const std::vector<LampRow> &rows);
