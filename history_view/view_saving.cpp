#include "history_view/view_saving.h"

#include "export/export_formats.h"
#include "record/change_store.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

void paintSaved(QPainter &painter, const ChangeStore &store, const SavedView &saved)
{
    painter.setFont(saved.font);
    const QRect area(QPoint(0, 0), saved.size);
    TimingDiagram::paint(painter, area, store, saved.view, saved.palette, area, saved.marks);
}

QString saveImage(const ChangeStore &store, const SavedView &saved, const QString &name,
                  const char *format)
{
    QImage image(saved.size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintSaved(painter, store, saved);
    }
    QImageWriter writer(name, format);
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
std::pair<RecordTime, RecordTime> stretchOf(const ViewRange &view)
{
    constexpr std::chrono::milliseconds Step{1};
    return {instantFrom(view.start(), Step), instantUntil(view.start() + view.span(), Step)};
}

// A picture: an SVG through Qt's SVG generator, another through Qt's image writer for the
// ending.
QString savePicture(const ChangeStore &store, const SavedView &saved, const QString &name,
                    const ExportFormat &format)
{
    if (format.ending == std::string_view("svg"))
        return saveSvg(store, saved, name);
    return saveImage(store, saved, name, format.ending);
}

} // namespace

QString saveView(const ChangeStore &store, const SavedView &saved, const QString &name)
{
    const ExportFormat *named = exportFormatOf(name);
    const ExportFormat &format = named ? *named : exportFormats().front();
    if (!format.text)
        return savePicture(store, saved, name, format);
    const auto [from, to] = stretchOf(saved.view);
    return exportText(format.text, store, from, to, name);
}
