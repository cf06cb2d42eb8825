#include "application_title.h"
#include "ieee1284_port_reader.h"
#include "main_window.h"
#include "portlampen_application.h"
#include "termination_signals.h"

#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Without a display Qt aborts with a long hint; one line says it better. The toolkit's own
// -platform option and QT_QPA_PLATFORM still choose another platform.
bool displayAvailable(int argc, char *argv[])
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable(argc, argv)) {
        std::fputs("portlampen: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it from a desktop session\n",
                   stderr);
        return 1;
    }

    // Port access comes before the window and goes after it.
    Ieee1284PortReader port;

    PortlampenApplication app(argc, argv);
    // The window class, and so the taskbar entry, carries the title; the caption stays.
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));

    TerminationSignals terminationSignals;
    TForm1 window(port);
    // The session is ending: write the table as a close would, and keep running.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&app, &window](QSessionManager &session) {
                         if (!session.allowsInteraction()) {
                             window.saveTable();
                             return;
                         }
                         bool canClose = true;
                         window.FormCloseQuery(&app, canClose);
                         session.release();
                     });
    window.show();
    terminationSignals.closeOnSignal(&window);
    app.exec();
    return 0;
}
