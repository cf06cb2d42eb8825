#include "history_view/log_refusal_text.h"

#include <cerrno>
#include <cstring>

namespace {

// The system's reasons that a user meets, in German; another with its number and the
// system's own words.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("die Datei gibt es nicht");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung, sie zu lesen");
    case EISDIR:
        return QStringLiteral("es ist ein Ordner");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfades ist kein Ordner");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verknüpfungen im Pfad");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zu viele offene Dateien");
    default:
        return QStringLiteral("Fehler %1 des Systems (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

QString logRefusalText(const QString &name, const LogFollower::Refusal &refusal)
{
    using Why = LogFollower::Refusal::Why;
    QString reason;
    switch (refusal.why) {
    case Why::CannotOpen:
        reason = systemReason(refusal.error);
        break;
    case Why::NotARegularFile:
        reason = QStringLiteral("es ist keine gewöhnliche Datei");
        break;
    case Why::CannotRead:
        reason = QStringLiteral("sie kann nicht gelesen werden, ") + systemReason(refusal.error);
        break;
    case Why::Empty:
        reason = QStringLiteral("die Datei ist leer, kein Protokoll von portlampen --log");
        break;
    case Why::NotALog:
        reason = QStringLiteral(
            "es ist kein Protokoll von portlampen --log (die erste Zeile ist eine andere)");
        break;
    }
    return QStringLiteral("Das Protokoll „%1“ kann nicht gezeigt werden: %2.").arg(name, reason);
}
