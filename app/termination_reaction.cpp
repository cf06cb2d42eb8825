#include "app/termination_reaction.h"

#include "process/termination_signals.h"
#include "table/table_exit_status.h"
#include "window/main_window.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

void endOnSignal(TerminationSignals &termination)
{
    QObject::disconnect(&termination, &TerminationSignals::received, nullptr, nullptr);
    QObject::connect(&termination, &TerminationSignals::received, &termination,
                     [] { std::_Exit(0); });
}

void closeOnSignal(TerminationSignals &termination, TForm1 &window)
{
    QObject::disconnect(&termination, &TerminationSignals::received, nullptr, nullptr);
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window] {
        if (window.showsWriteFailure())
            std::_Exit(tableExitStatus(TableAtEnd::UnwrittenSignalDuringItsMessage, std::cerr));
        window.close();
        // The table is written and the window gone, but the box of an escaped error, whose loop
        // the signal came through, would keep the program waiting for an OK.
        if (!window.isVisible()) {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        }
    });
}
