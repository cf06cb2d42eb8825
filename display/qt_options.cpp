#include "display/qt_options.h"

#include "process/command_line.h"

#include <QApplication>

#include <vector>

QByteArrayList argumentsWithoutQtOptions(int argc, char *argv[])
{
    // The platform that needs no display; last, so it wins over one given.
    QByteArray platformOption("-platform");
    QByteArray platform("minimal");
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(platformOption.data());
    arguments.push_back(platform.data());
    arguments.push_back(nullptr);
    int count = argc + 2;
    // Its warnings (no XDG_RUNTIME_DIR, say) would be about a platform nobody asked for.
    const QtMessageHandler previousHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QByteArrayList left;
    {
        // It takes its options out of the list, and its count down to what is left.
        const QApplication application(count, arguments.data());
        left = commandLineArguments(count, arguments.data());
    }
    qInstallMessageHandler(previousHandler);
    return left;
}
