#pragma once

#include <QString>

class HistoryWindow;
class LogFollower;
class StreamFollower;
class QByteArray;
class QWidget;

// A log in a "Verlauf" window of its own, titled with the file's name ("inputs.csv – Verlauf",
// or "a/inputs.csv – Verlauf" beside "b/inputs.csv – Verlauf") and following the log as it
// grows, as --show-log shows it.
namespace LogWindow {

// Shows window over the opened log of name and starts following it: the whole record where
// the log is not being written now, else the newest end.
void showFollowing(HistoryWindow &window, LogFollower &follower, const QByteArray &name);
// The same for a log arriving on standard input, titled for it ("Standardeingabe – Verlauf");
// when the stream ends, the status line says so, and what was read stays.
void showFollowing(HistoryWindow &window, StreamFollower &follower);

// Opens name in a window of its own that owns its record and goes when it is closed,
// cascaded from opener and no larger than opener's screen; nothing where the file is not a
// log, and refusal says why in German, as --show-log says it in English on standard error.
HistoryWindow *open(const QByteArray &name, const QWidget &opener, QString &refusal);

} // namespace LogWindow
