#pragma once

class QCoreApplication;

// Qt's own dialogs and buttons (the file dialog, its question before replacing a file) speak
// German like the program's own texts, from Qt's translations where they are installed
// (Debian's qt6-translations-l10n). Without them they stay English. Returns whether they were
// found.
bool speakGermanInQtDialogs(QCoreApplication &application);
