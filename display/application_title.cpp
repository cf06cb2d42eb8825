#include "display/application_title.h"

#include <QFileInfo>

QString applicationTitle(const QString &programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    const QString stem = name.left(name.indexOf(u'.'));
    return stem.left(1) + stem.mid(1).toLower();
}
