#pragma once

#include "parport_status.h"

#include <optional>

class TForm1;

// Puts the port diagnosis, in German, in the tooltips of Label1 and "lesen": people who start
// the program from the menu never see standard error, and the window shows no message.
void explainPortAccess(TForm1 &window, const std::optional<ParportStatus> &port);
