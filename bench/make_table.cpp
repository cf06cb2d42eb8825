// Writes a table file of random rows as the program would save it: make_table ROWS PATH.
#include "bench/bench_rows.h"
#include "table/lamp_table.h"
#include "table/table_file.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    LampTable table;
    table.setDataRows(randomRows(std::strtoul(argv[1], nullptr, 10)));
    return saveTableFile(argv[2], table) ? 0 : 1;
}
