#pragma once

#include "port_diagnosis.h"

class TForm1;

// Puts the German text of a port diagnosis in the tooltips of Label1 and "lesen": people who
// start the program from the menu never see standard error, and the window shows no message.
void explainPortAccess(TForm1 &window, const PortDiagnosis &diagnosis);
