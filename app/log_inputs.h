#pragma once

class InputLog;
class TForm1;

// Hands every start of polling and every tick of the window to the log.
void logInputs(TForm1 &window, InputLog &log);
