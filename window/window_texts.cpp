#include "window/window_texts.h"

#include "table/lamp_match.h"
#include "table/lamp_table.h"
#include "table/table_file.h"
#include "table/table_file_keeper.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// A tooltip stays readable: the rows past these are counted, not named.
constexpr std::size_t MostRowsNamed = 8;

QString fileName(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString lampMeaning(const LampTable &table, std::size_t lamp)
{
    const std::vector<int> rows = rowsLighting(table, lamp);
    if (rows.empty())
        return QStringLiteral("leuchtet bei keinem Wert: keine Zeile der Tabelle nennt sie");
    QStringList named;
    for (std::size_t i = 0; i < rows.size() && i < MostRowsNamed; ++i)
        named << QStringLiteral("%1 (Zeile %2)")
                     .arg(QString::fromLatin1(table.cell(LampTable::ValueColumn, rows[i])))
                     .arg(rows[i]);
    if (rows.size() > MostRowsNamed)
        named << QStringLiteral("bei %1 weiteren Zeilen").arg(rows.size() - MostRowsNamed);
    if (named.size() == 1)
        return QStringLiteral("leuchtet beim Wert ") + named.first();
    const QString last = named.takeLast();
    return QStringLiteral("leuchtet bei den Werten %1 und %2").arg(named.join(u", "), last);
}

QString valueName(const QString &shown)
{
    // Until the first tick it shows its designed caption, which is no value.
    const bool value = !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(),
                                                       [](QChar c) { return c.isDigit(); });
    return value ? QStringLiteral("Wert ") + shown : QStringLiteral("Wert");
}

QString valueDescription(const QString &inputNote)
{
    const QString meaning = QStringLiteral(
        "Der zuletzt gelesene Wert, dezimal, so wie ihn eine Wertezelle der Tabelle nennen muss, "
        "damit ihre Lampen leuchten.");
    return inputNote.isEmpty() ? meaning : meaning + u'\n' + inputNote;
}

QString plusName()
{
    return QStringLiteral("Zeile anfügen");
}

QString plusToolTip()
{
    return QStringLiteral("Hängt eine leere Zeile ans Ende der Tabelle an.");
}

QString tableName()
{
    return QStringLiteral("Wertetabelle");
}

QString tableDescription()
{
    return QStringLiteral(
        "Jede Zeile nennt einen Wert und die Lampen, die bei ihm leuchten: links den Wert, so "
        "wie ihn das Programm zeigt (7, nicht 07), rechts die Ziffern der Lampen, 1 bis 5, 1 ist "
        "die linke.");
}

QString unwrittenTableDetails(const TableSave &save)
{
    const QString why =
        QStringLiteral("\"%1\" in %2 ließ sich nicht schreiben: %3.")
            .arg(QString::fromLatin1(TableFileName), fileName(save.folder), errorText(save.error));
    if (!save.keptAside.path.empty())
        return QStringLiteral("Die Tabelle ist stattdessen gespeichert in\n%1\n\n%2")
            .arg(fileName(save.keptAside.path), why);
    return QStringLiteral("%1\nAuch in %2 ließ sie sich nicht speichern: %3. Was seit dem Start "
                          "geändert wurde, geht verloren.")
        .arg(why,
             save.keptAside.folder.empty() ? QStringLiteral("einem Datenordner")
                                           : fileName(save.keptAside.folder),
             errorText(save.keptAside.error));
}
