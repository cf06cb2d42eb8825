#pragma once

#include "export/text_export.h"

#include <QString>

#include <span>

// A format the record is exported in, by --export and by "Verlauf"'s Speichern unter, and
// named in --help and in "Verlauf"'s list of keys.
struct ExportFormat
{
    const char *ending;   // lower case, without its dot: "csv"
    const char *fileType; // the save dialog's name for it, in German: "Protokoll"
    const char *name;     // as "Verlauf" names it among the others: "CSV-Protokoll"
    const char *help;     // what --help says it holds: "a log"
    // The writer of a text format. None for a picture of the diagram as it is drawn, which
    // needs Qt's GUI (history_view/view_saving.cpp): an SVG through Qt's SVG generator, any
    // other through the image writer Qt has for the ending.
    TextWriter text;

    // The save dialog's filter: "Protokoll (*.csv)".
    QString filter() const;
};

// Every format, in the order the save dialog offers them. The first is the log, which a name
// of no known ending is saved as in "Verlauf".
std::span<const ExportFormat> exportFormats();

// The format that the ending of a file name names, in any case; none for another ending.
const ExportFormat *exportFormatOf(const QString &name);
