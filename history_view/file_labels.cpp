#include "history_view/file_labels.h"

#include <QDir>

namespace {

// The last parts of a path, from its file name back.
QString lastParts(const QStringList &parts, qsizetype count)
{
    return parts.mid(std::max<qsizetype>(parts.size() - count, 0)).join(u'/');
}

} // namespace

QStringList fileLabels(const QStringList &paths)
{
    QList<QStringList> parts;
    for (const QString &path : paths)
        parts << QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QStringList labels;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        qsizetype count = 1;
        for (qsizetype j = 0; j < parts.size(); ++j) {
            if (parts[j] == parts[i])
                continue;
            while (count < parts[i].size() &&
                   lastParts(parts[i], count) == lastParts(parts[j], count))
                ++count;
        }
        labels << lastParts(parts[i], count);
    }
    return labels;
}
