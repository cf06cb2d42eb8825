#include "window/window_texts.h"

#include "table/table_file.h"
#include "table/table_file_keeper.h"

#include <QFile>

#include <cstring>

namespace {

QString fileName(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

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
