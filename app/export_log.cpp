#include "app/export_log.h"

#include "export/export_formats.h"
#include "history_view/timing_diagram.h"
#include "history_view/view_saving.h"
#include "log/followed_record.h"
#include "log/log_follower.h"
#include "log/stream_follower.h"
#include "platform/file/quoted_file_name.h"
#include "record/change_store.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#include <iostream>

#include <unistd.h>

namespace {

// The diagram's size when "Verlauf" opens.
constexpr int PictureWidth = 900;

int failed(const QByteArray &target, const QString &why)
{
    std::cerr << "portlampen: cannot export to " << quotedFileName(target.toStdString()) << ": "
              << why.toStdString() << '\n';
    return 1;
}

QString savePicture(int argc, char *argv[], const ChangeStore &store, RecordTime end,
                    const QString &name)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ViewRange view;
    view.showAll({store.empty() ? end : store.begin(), end});
    const QFont font = QApplication::font();
    const QRect area =
        TimingDiagram::traceArea(QRect(0, 0, PictureWidth, PictureWidth), QFontMetrics(font));
    const SavedView saved{
        view, {}, QSize(PictureWidth, area.bottom() + 12), QApplication::palette(), font};
    return saveView(store, saved, name);
}

} // namespace

int exportLog(int argc, char *argv[], const QByteArray &log, const QByteArray &target)
{
    const QString name = QFile::decodeName(target);
    const ExportFormat *format = exportFormatOf(name);
    if (!format) {
        QStringList endings;
        for (const ExportFormat &known : exportFormats())
            endings << u'.' + QLatin1String(known.ending);
        return failed(target, QStringLiteral("its ending names none of ") +
                                  endings.join(QStringLiteral(", ")));
    }
    ChangeStore store;
    LogFollower follower(store);
    // No window waits: standard input is read to its end.
    StreamFollower stream(store, STDIN_FILENO);
    if (log == StreamFollower::StandardInput ? !stream.readToEnd() : !follower.open(log))
        return 1;
    const RecordTime end = followedEnd(store);
    const RecordTime begin = store.empty() ? end : store.begin();
    const QString error = format->text ? exportText(format->text, store, begin, end, name)
                                       : savePicture(argc, argv, store, end, name);
    return error.isEmpty() ? 0 : failed(target, error);
}
