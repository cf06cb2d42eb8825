#include "history_view/view_saving.h"

#include "export/range_log.h"
#include "export/text_export.h"
#include "export/vcd_writer.h"
#include "record/change_store.h"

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

// The stretch in view, in whole milliseconds.
std::pair<std::int64_t, std::int64_t> stretchOf(const ViewRange &view)
{
    return {std::int64_t(std::ceil(view.start())),
            std::int64_t(std::floor(view.start() + view.span()))};
}

} // namespace

QString saveView(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return savePng(store, saved, name);
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return saveSvg(store, saved, name);
    const auto [from, to] = stretchOf(saved.view);
    if (name.endsWith(QLatin1String(".vcd"), Qt::CaseInsensitive))
        return exportText(writeVcd, store, from, to, name);
    return exportText(writeRangeLog, store, from, to, name);
}
