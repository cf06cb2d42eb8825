#include "app/application_start.h"

#include "display/application_title.h"
#include "display/display_opening.h"
#include "display/qt_german.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "window/show_message.h"

#include <QStringList>

ApplicationStart startApplication(int &argc, char *argv[])
{
    if (displayMissing(argc, argv))
        return {.application = {}, .exitStatus = 1};
    holdMessagesWhileOpeningDisplay();
    auto application = std::make_unique<PortlampenApplication>(argc, argv, showErrorBox);
    speakGermanInQtDialogs(*application);
    displayOpened();
    // Qt has taken its own options out of argv by now; what is left is a mistake.
    const QStringList unknown = parseCommandLine(commandLineArguments(argc, argv)).unknown;
    if (!unknown.isEmpty())
        return {.application = {}, .exitStatus = commandLineError(unknownArgumentsError(unknown))};
    // The window class, and so the taskbar entry, carries the title; the captions stay.
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));
    return {.application = std::move(application)};
}
