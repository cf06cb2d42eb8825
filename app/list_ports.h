#pragma once

// --list-ports: one line per port on standard output. Returns the exit status: 0 when any port
// can be read now.
int listPorts();
