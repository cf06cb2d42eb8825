#include "port_tooltip.h"

#include "main_window.h"

#include <QCheckBox>
#include <QLabel>

#include <cstring>

namespace {

// One sentence a line: a plain tooltip is never wrapped.
const QString kEveryRead255 = QStringLiteral("\nBis dahin zeigt jede Abfrage 255.");

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QString label(const ParportStatus &port)
{
    return QStringLiteral("%1 (0x%2)").arg(text(port.name)).arg(port.base, 0, 16);
}

QString holder(const ParportStatus &port)
{
    if (port.holder.starts_with("lp"))
        return QStringLiteral("%1 (dem Druckertreiber lp)").arg(text(port.holder));
    if (port.holder.starts_with("ppdev"))
        return QStringLiteral("%1 (einem Programm über %2)")
            .arg(text(port.holder), text(port.deviceFile));
    return QStringLiteral("%1 (einem Kerneltreiber)").arg(text(port.holder));
}

QString noPermission(const ParportStatus &port)
{
    const QString file = text(port.deviceFile);
    const QString group = text(port.group);
    if (port.groupMayOpen && port.group != "root")
        return QStringLiteral("Kein Zugriff auf %1 (Gruppe %2).\nAbhilfe: sudo usermod -aG %2 "
                              "$USER, danach ab- und wieder anmelden.")
                   .arg(file, group) +
               kEveryRead255;
    return QStringLiteral("Kein Zugriff auf %1 (Gruppe %2).\nAbhilfe: eine udev-Regel, die "
                          "der Datei eine Gruppe mit Lese- und Schreibrecht gibt, und dieser "
                          "Gruppe beitreten.")
               .arg(file, group) +
           kEveryRead255;
}

QString toolTip(const std::optional<ParportStatus> &port)
{
    if (!port)
        return QStringLiteral("Keine parallele Schnittstelle gefunden.\nFalls der PC eine hat, "
                              "lädt sudo modprobe parport_pc ihren Treiber.") +
               kEveryRead255;
    switch (port->access) {
    case ParportStatus::Access::Ppdev:
        return QStringLiteral("Liest %1 über %2 (ppdev).")
            .arg(label(*port), text(port->deviceFile));
    case ParportStatus::Access::RawIo:
        return QStringLiteral("Liest %1 als root direkt von den E/A-Ports, am Kerneltreiber "
                              "vorbei.\nMit sudo modprobe ppdev teilt es die Schnittstelle "
                              "sauber mit anderen.")
            .arg(label(*port));
    case ParportStatus::Access::Held:
        return QStringLiteral("Liest %1 über %2 (ppdev), sobald sie frei ist.\nBeim Start hielt "
                              "sie %3; solange sie belegt ist, zeigt jede Abfrage 255.")
            .arg(label(*port), text(port->deviceFile), holder(*port));
    case ParportStatus::Access::NoPpdev:
        return QStringLiteral("Kein Zugriff auf %1: %2 fehlt, weil der Treiber ppdev nicht "
                              "geladen ist.\nAbhilfe: sudo modprobe ppdev.")
                   .arg(label(*port), text(port->deviceFile)) +
               kEveryRead255;
    case ParportStatus::Access::NoPermission:
        return noPermission(*port);
    case ParportStatus::Access::CannotOpen:
        return QStringLiteral("Kein Zugriff auf %1: %2 (%3).")
                   .arg(label(*port), text(port->deviceFile),
                        QString::fromLocal8Bit(std::strerror(port->error))) +
               QStringLiteral("\nJede Abfrage zeigt 255.");
    }
    return {};
}

} // namespace

void explainPortAccess(TForm1 &window, const std::optional<ParportStatus> &port)
{
    const QString tip = toolTip(port);
    window.Label1->setToolTip(tip);
    window.lesen->setToolTip(tip);
}
