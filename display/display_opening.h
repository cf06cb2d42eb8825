#pragma once

// Qt's platform plugin ends the program when it cannot reach the display that the environment
// names (a DISPLAY whose X server is not running), with a fatal message and a hint about
// reinstalling. Between these two calls, around the construction of the application, Qt's
// messages are held back and such an end becomes one line on standard error, with Qt's first
// reason, and exit status 1. Once the display is open, the held messages go out as before.
void holdMessagesWhileOpeningDisplay();
void displayOpened();

// Without a display Qt aborts with a long hint; one line on standard error says it better.
// The toolkit's own -platform option and QT_QPA_PLATFORM still choose another platform.
bool displayMissing(int argc, char *argv[]);
