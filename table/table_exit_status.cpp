#include "table/table_exit_status.h"

#include "table/table_file.h"

#include <ostream>

int tableExitStatus(TableAtEnd table, std::ostream &errors)
{
    const char *why = nullptr;
    switch (table) {
    case TableAtEnd::Written:
        return 0;
    case TableAtEnd::UnwrittenAfterItsMessage:
        why = "the program ended after saying \"Fehler beim Schreiben der Datei\"";
        break;
    case TableAtEnd::UnwrittenSignalDuringItsMessage:
        why = "a signal ended the program while it said \"Fehler beim Schreiben der Datei\"";
        break;
    case TableAtEnd::UnwrittenDisplayGone:
        why = "the display went away, and the program with it";
        break;
    }
    errors << "portlampen: the table was not written to " << TableFileName << "; " << why << '\n';
    return 1;
}
