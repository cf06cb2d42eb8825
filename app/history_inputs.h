#pragma once

class ChangeStore;
class HistoryWindow;
class TForm1;

// Hands every start of polling and every tick of the window to the record of "Verlauf", with
// the time of the tick, and lets the diagram move on.
void recordInputs(TForm1 &window, ChangeStore &store, HistoryWindow &history);
