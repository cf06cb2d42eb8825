#pragma once

#include <QString>

#include <cstddef>

class LampTable;
struct TableSave;

// What Form1 says beyond its own texts, in German as the window speaks: tooltips and what screen
// readers read of its controls, and the details of a box whose text names no cause. None of it
// shows until asked for; the window's texts and layout stay as they are.

// When lamp `lamp` (0 for lamp 1) lights by the table as it is now, such as "leuchtet bei den
// Werten 7 (Zeile 1) und 120 (Zeile 4)".
QString lampMeaning(const LampTable &table, std::size_t lamp);

// Label1: named by its value once it shows one ("Wert 120"), and described.
QString valueName(const QString &shown);
QString valueDescription(const QString &inputNote);

// "+", and the table.
QString plusName();
QString plusToolTip();
QString tableName();
QString tableDescription();

// Where the table went that "Fehler beim Schreiben der Datei" could not write, and why.
QString unwrittenTableDetails(const TableSave &save);
