#include "table/table_exit_status.h"

#include "table/table_file.h"

#include <ostream>

int tableExitStatus(TableAtEnd table, std::ostream &errors)
{
    if (table == TableAtEnd::Written)
        return 0;
    errors << "portlampen: the table was not written to " << TableFileName << "; "
           << (table == TableAtEnd::UnwrittenAfterItsMessage ? "the program ended after saying"
                                                             : "a signal ended the program while "
                                                               "it said")
           << " \"Fehler beim Schreiben der Datei\"\n";
    return 1;
}
