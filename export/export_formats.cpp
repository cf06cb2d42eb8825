#include "export/export_formats.h"

#include "export/range_log.h"
#include "export/vcd_writer.h"

namespace {

// A new format is a row here, and for text a writer of its own.
constexpr ExportFormat Formats[] = {
    {"csv", "Protokoll", "CSV-Protokoll", "a log", writeRangeLog},
    {"png", "Bild", "PNG", "a picture of the diagram", nullptr},
    {"svg", "Vektorgrafik für Berichte", "SVG", "a vector picture of the diagram", nullptr},
    {"vcd", "Signalverlauf für PulseView, GTKWave", "VCD",
     "a value change dump for sigrok and GTKWave", writeVcd},
};

} // namespace

QString ExportFormat::filter() const
{
    return QStringLiteral("%1 (*.%2)").arg(QString::fromUtf8(fileType), QLatin1String(ending));
}

std::span<const ExportFormat> exportFormats()
{
    return Formats;
}

const ExportFormat *exportFormatOf(const QString &name)
{
    for (const ExportFormat &format : Formats) {
        if (name.endsWith(u'.' + QLatin1String(format.ending), Qt::CaseInsensitive))
            return &format;
    }
    return nullptr;
}
