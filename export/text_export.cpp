#include "export/text_export.h"

#include <QSaveFile>

QString exportText(TextWriter writer, const ChangeStore &store, RecordTime from, RecordTime to,
                   const QString &name)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const bool written = writer(store, from, to, [&file](std::string_view piece) {
        return file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
    });
    if (!written || !file.commit())
        return file.errorString();
    return {};
}
