#include "display/display_opening.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

struct HeldMessage
{
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

std::mutex heldMutex;
QList<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

// The variables that choose and name the display, as far as they are set.
QByteArray displayEnvironment()
{
    QByteArray set;
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsSet(variable))
            continue;
        if (!set.isEmpty())
            set += ", ";
        set += QByteArray(variable) + '=' + qgetenv(variable);
    }
    return set;
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(heldMutex);
    if (type != QtFatalMsg) {
        held.append({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // Qt's first message names the cause (no X server there, a plugin missing); its fatal one
    // only says that no platform could be set up.
    const QString reason = held.isEmpty() ? text.section(u'\n', 0, 0) : held.first().text;
    std::fprintf(stderr,
                 "portlampen: cannot open the display (%s): %s; start it from a desktop session\n",
                 displayEnvironment().constData(), reason.toLocal8Bit().constData());
    std::_Exit(1);
}

} // namespace

void holdMessagesWhileOpeningDisplay()
{
    previousHandler = qInstallMessageHandler(holdMessage);
}

void displayOpened()
{
    qInstallMessageHandler(previousHandler);
    const std::lock_guard lock(heldMutex);
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        previousHandler(message.type, context, message.text);
    }
    held.clear();
}

bool displayMissing(int argc, char *argv[])
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    }
    std::fputs("portlampen: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "start it from a desktop session\n",
               stderr);
    return true;
}
