#pragma once

#include <QStringView>

#include <string>
#include <vector>

// Text pasted into the table as a spreadsheet copies cells: one row a line (LF, CR LF or a lone
// CR), its cells split at tabs; the line end after the last row starts no other. Each cell keeps
// its digits alone, as typing does.
using PastedCells = std::vector<std::vector<std::string>>;

PastedCells pastedCells(QStringView text);

// Whether the text holds more than one cell, and so fills cells rather than one editor.
bool holdsSeveralCells(QStringView text);
