#include "history/view/view_saving.h"

#include "history/change_store.h"
#include "history/range_log.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>

namespace {

void paintSaved(QPainter &painter, const ChangeStore &store, const SavedView &saved)
{
    painter.setFont(saved.font);
    const QRect area(QPoint(0, 0), saved.size);
    TimingDiagram::paint(painter, area, store, saved.view, saved.palette, area, saved.marks);
}

QString savePng(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    QImage image(saved.size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintSaved(painter, store, saved);
    }
    QImageWriter writer(name, "png");
    if (!writer.write(image))
        return writer.errorString();
    return {};
}

QString saveSvg(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(saved.size);
    svg.setViewBox(QRect(QPoint(0, 0), saved.size));
    svg.setTitle(QStringLiteral("Verlauf"));
    {
        QPainter painter(&svg);
        paintSaved(painter, store, saved);
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString saveLog(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const auto from = std::int64_t(std::ceil(saved.view.start()));
    const auto to = std::int64_t(std::floor(saved.view.start() + saved.view.span()));
    const bool written = writeRangeLog(store, from, to, [&file](std::string_view piece) {
        return file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
    });
    if (!written || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

QString saveView(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return savePng(store, saved, name);
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return saveSvg(store, saved, name);
    return saveLog(store, saved, name);
}
