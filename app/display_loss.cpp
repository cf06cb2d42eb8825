#include "app/display_loss.h"

#include "table/table_exit_status.h"
#include "window/main_window.h"

#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Made before the handler is registered, so that it is destroyed after the handler has run.
QPointer<TForm1> windowToSave;

void saveBeforeTheEnd()
{
    TForm1 *window = windowToSave.data();
    // The window is used on its own thread alone; Qt ends from there when the display breaks.
    if (!window || QThread::currentThread() != window->thread())
        return;
    const bool saved = window->saveTable();
    if (saved)
        std::cerr << "portlampen: the display went away; the table was saved as at the end of a "
                     "session\n";
    const int status =
        tableExitStatus(saved ? TableAtEnd::Written : TableAtEnd::UnwrittenDisplayGone, std::cerr);
    std::cerr.flush();
    std::fflush(nullptr);
    // Qt's exit(1) would say that the run failed; what the run left is the table.
    std::_Exit(status);
}

} // namespace

void saveTableWhenTheDisplayGoes(TForm1 &window)
{
    static const bool registered = std::atexit(saveBeforeTheEnd) == 0;
    if (registered)
        windowToSave = &window;
}
