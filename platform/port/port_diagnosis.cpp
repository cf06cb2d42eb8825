#include "platform/port/port_diagnosis.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// A text in both languages, for rules that stand once.
struct Words
{
    std::string en;
    std::string de;
};

const std::string kEveryRead255 = "\nBis dahin zeigt jede Abfrage 255.";

std::string hex(unsigned long address)
{
    std::ostringstream text;
    text << "0x" << std::hex << address;
    return text.str();
}

Words holderText(const ParallelPort &port)
{
    if (port.holder.starts_with("lp"))
        return {port.holder + " (the printer driver lp)", port.holder + " (dem Druckertreiber lp)"};
    if (port.holder.starts_with("ppdev"))
        return {port.holder + " (a program using " + port.deviceFile + ")",
                port.holder + " (einem Programm über " + port.deviceFile + ")"};
    return {port.holder + " (a kernel driver)", port.holder + " (einem Kerneltreiber)"};
}

// Why the port cannot be read, and what helps; the German text is the whole tooltip.
Words obstacle(const ParallelPort &port, const std::string &labelDe)
{
    switch (port.access) {
    case ParallelPort::Access::Held:
        return {"it is held by " + holderText(port).en, {}};
    case ParallelPort::Access::NoPpdev:
        return {port.deviceFile + " is missing, as the ppdev driver is not loaded "
                                  "(sudo modprobe ppdev)",
                "Kein Zugriff auf " + labelDe + ": " + port.deviceFile +
                    " fehlt, weil der Treiber ppdev nicht geladen ist.\nAbhilfe: sudo modprobe "
                    "ppdev." +
                    kEveryRead255};
    case ParallelPort::Access::NoPermission:
        if (port.groupMayOpen && port.group != "root")
            return {"no access to " + port.deviceFile + ", which belongs to group " + port.group +
                        " (sudo usermod -aG " + port.group + " $USER, then log in again)",
                    "Kein Zugriff auf " + port.deviceFile + " (Gruppe " + port.group +
                        ").\nAbhilfe: sudo usermod -aG " + port.group +
                        " $USER, danach ab- und wieder anmelden." + kEveryRead255};
        return {"no access to " + port.deviceFile + " (group " + port.group +
                    "): a udev rule must give it a group that may read and write it, then join "
                    "that group",
                "Kein Zugriff auf " + port.deviceFile + " (Gruppe " + port.group +
                    ").\nAbhilfe: eine udev-Regel, die der Datei eine Gruppe mit Lese- und "
                    "Schreibrecht gibt, und dieser Gruppe beitreten." +
                    kEveryRead255};
    case ParallelPort::Access::CannotOpen:
        return {port.deviceFile + ": " + std::strerror(port.error),
                "Kein Zugriff auf " + labelDe + ": " + port.deviceFile + " (" +
                    std::strerror(port.error) + ").\nJede Abfrage zeigt 255."};
    case ParallelPort::Access::Ppdev:
    case ParallelPort::Access::RawIo:
        break;
    }
    return {};
}

Words method(const ParallelPort &port, const std::string &labelDe)
{
    if (port.access == ParallelPort::Access::RawIo)
        return {"by raw I/O as root, past the kernel's driver (sudo modprobe ppdev shares it "
                "properly)",
                "Liest " + labelDe +
                    " als root direkt von den E/A-Ports, am Kerneltreiber vorbei.\nMit sudo "
                    "modprobe ppdev teilt es die Schnittstelle sauber mit anderen."};
    return {"through " + port.deviceFile + " (ppdev)",
            "Liest " + labelDe + " über " + port.deviceFile + " (ppdev)."};
}

std::string label(const ParallelPort &port)
{
    return port.name + " at " + hex(port.base);
}

std::string labelDe(const ParallelPort &port)
{
    return port.name + " (" + hex(port.base) + ")";
}

// "claim_port (pid 812), foo (pid 813)"
std::string named(const std::vector<FileUser> &users, const std::string &pidWord)
{
    std::string text;
    for (const FileUser &user : users)
        text += (text.empty() ? "" : ", ") + user.name + " (" + pidWord + " " +
                std::to_string(user.pid) + ")";
    return text;
}

// "812, 813" with ", " as the separator
std::string pids(const std::vector<FileUser> &users, const std::string &separator)
{
    std::string text;
    for (const FileUser &user : users)
        text += (text.empty() ? "" : separator) + std::to_string(user.pid);
    return text;
}

// The other programs that have the device file open while a read is stalled, by pid.
struct StallParties
{
    std::vector<FileUser> claimers; // in the way: they wait in a claim
    std::vector<FileUser> unseen;   // whether they wait, /proc does not show
    std::vector<FileUser> copies;   // copies of this program, which hold the port only to read
};

StallParties sortOut(std::vector<FileUser> users)
{
    std::sort(users.begin(), users.end(),
              [](const FileUser &a, const FileUser &b) { return a.pid < b.pid; });
    StallParties parties;
    for (const FileUser &user : users) {
        if (user.waitsInClaim.value_or(false))
            parties.claimers.push_back(user);
        else if (user.sameProgram)
            parties.copies.push_back(user);
        else if (!user.waitsInClaim)
            parties.unseen.push_back(user);
    }
    return parties;
}

// Root may look into every process, so what it does not see waiting does not wait.
Words whoWaits(const StallParties &parties, const std::string &file, const ParportSystem &system)
{
    if (!parties.claimers.empty())
        return {"waiting in that claim: " + named(parties.claimers, "pid"),
                (parties.claimers.size() == 1 ? "Es wartet: " : "Es warten: ") +
                    named(parties.claimers, "PID") + "."};
    if (parties.unseen.empty() && system.isRoot())
        return {"no program that /proc shows waits in a claim of " + file,
                "Kein Programm, das /proc zeigt, wartet über " + file +
                    " auf die Schnittstelle; woran das Lesen hängt, zeigt das System nicht."};
    if (parties.unseen.empty())
        return {"which program waits cannot be seen from this user",
                "Welches Programm wartet, kann dieser Benutzer nicht sehen."};
    return {"which program waits cannot be seen from this user; " + file + " is open in " +
                named(parties.unseen, "pid"),
            "Welches Programm wartet, kann dieser Benutzer nicht sehen; geöffnet hat " + file +
                ": " + named(parties.unseen, "PID") + "."};
}

Words otherCopies(const std::vector<FileUser> &copies, const std::string &file)
{
    if (copies.empty())
        return {};
    if (copies.size() == 1)
        return {"; another copy of portlampen, pid " + pids(copies, "") + ", has " + file +
                    " open too and is not the cause",
                "\nAuch eine andere Kopie von portlampen hat " + file + " geöffnet (PID " +
                    pids(copies, "") + "); sie ist nicht die Ursache."};
    return {"; other copies of portlampen, pids " + pids(copies, ", ") + ", have " + file +
                " open too and are not the cause",
            "\nAuch andere Kopien von portlampen haben " + file + " geöffnet (PID " +
                pids(copies, ", ") + "); sie sind nicht die Ursache."};
}

} // namespace

PortDiagnosis diagnosePort(const std::optional<ParallelPort> &port)
{
    if (!port)
        return {"portlampen: no parallel port found: the kernel lists none in "
                "/proc/sys/dev/parport; if this PC has one, load its driver (sudo modprobe "
                "parport_pc); every read gives 255\n",
                "Keine parallele Schnittstelle gefunden.\nFalls der PC eine hat, lädt sudo "
                "modprobe parport_pc ihren Treiber." +
                    kEveryRead255};
    const std::string de = labelDe(*port);
    if (port->readable()) {
        const Words how = method(*port, de);
        return {"portlampen: reading " + label(*port) + " " + how.en + "\n", how.de};
    }
    if (port->access == ParallelPort::Access::Held)
        return {"portlampen: reading " + label(*port) + " " + method(*port, de).en +
                    " whenever it is free; now " + obstacle(*port, de).en +
                    ", and reads give 255\n",
                "Liest " + de + " über " + port->deviceFile +
                    " (ppdev), sobald sie frei ist.\nBeim Start hielt sie " + holderText(*port).de +
                    "; solange sie belegt ist, zeigt jede Abfrage 255."};
    const Words why = obstacle(*port, de);
    return {"portlampen: cannot read " + label(*port) + ": " + why.en + "; every read gives 255\n",
            why.de};
}

StuckReadDiagnosis diagnoseStuckRead(const std::optional<ParallelPort> &port,
                                     const ParportSystem &system)
{
    if (!port || port->access == ParallelPort::Access::RawIo)
        return {{"portlampen: a read of the port has not come back for over a second; until it "
                 "does, reads give 255\n",
                 "Eine Abfrage der Schnittstelle kommt seit über einer Sekunde nicht zurück." +
                     kEveryRead255},
                {}};
    const std::string file = port->deviceFile;
    const std::string holder = parportHolder(system, port->name);
    const StallParties parties = sortOut(system.programsUsing(file));
    const Words waits = whoWaits(parties, file, system);
    const Words held =
        holder.empty() ? Words{"nobody holds the port", "Belegt hält sie niemand."}
                       : Words{"the port is held by " + holder, "Belegt hält sie " + holder + "."};
    const Words copies = otherCopies(parties.copies, file);
    const std::string fix = parties.claimers.empty()
                                ? "das andere Programm beenden (Strg+C)"
                                : named(parties.claimers, "PID") +
                                      " beenden (Strg+C in seinem Terminal oder kill " +
                                      pids(parties.claimers, " ") + ")";

    // Root sees every program: where none waits, the line and the tooltip name no program to
    // end.
    const bool noneWaits = parties.claimers.empty() && parties.unseen.empty() && system.isRoot();
    StuckReadDiagnosis diagnosis;
    diagnosis.line =
        noneWaits ? "portlampen: a read of " + label(*port) +
                        " has hung in the kernel for over a second: " + waits.en +
                        ", so there is none to end, and the system does not show what the read "
                        "waits for (" +
                        held.en + copies.en + "); until it comes back reads give 255\n"
                  : "portlampen: a read of " + label(*port) +
                        " has hung in the kernel for over a second: another program waits in a "
                        "claim of " +
                        file +
                        ", and ppdev serves no other call meanwhile; ending that program frees "
                        "both (" +
                        waits.en + "; " + held.en + copies.en + "); until then reads give 255\n";
    diagnosis.toolTip =
        noneWaits ? "Das Lesen von " + labelDe(*port) +
                        " hängt seit über einer Sekunde im Kernel. " + waits.de + "\n" + held.de +
                        copies.de + "\nBis das Lesen zurückkommt, zeigt jede Abfrage 255."
                  : "Das Lesen von " + labelDe(*port) +
                        " hängt seit über einer Sekunde im Kernel: Ein anderes Programm wartet "
                        "über " +
                        file +
                        " auf die Schnittstelle, und so lange bedient ppdev keinen anderen "
                        "Aufruf.\nAbhilfe: " +
                        fix + "; dann laufen beide weiter.\n" + waits.de + "\n" + held.de +
                        copies.de + kEveryRead255;
    for (const FileUser &claimer : parties.claimers)
        diagnosis.claimers.push_back(claimer.pid);
    return diagnosis;
}

std::string readsBackLine(const std::optional<ParallelPort> &port)
{
    return "portlampen: reads of " + (port ? label(*port) : std::string("the port")) +
           " come back again\n";
}

std::string listLine(const ParallelPort &port)
{
    const std::string de = labelDe(port);
    const std::string state = port.readable() ? "readable " + method(port, de).en
                              : port.access == ParallelPort::Access::Held
                                  ? "not readable now: " + obstacle(port, de).en
                                  : "not readable: " + obstacle(port, de).en;
    // As parport_pc's option names it.
    const std::string irq = port.irq < 0 ? "irq=none" : "irq=" + std::to_string(port.irq);
    return port.name + " " + hex(port.base) + " " + port.deviceFile + " " + irq + " " + state +
           "\n";
}

std::string unknownPortLine(const std::string &wanted, const std::vector<ParallelPort> &ports)
{
    std::string line = "portlampen: no parallel port " + (wanted.empty() ? "\"\"" : wanted) + "; ";
    if (ports.empty())
        return line + "the kernel lists none\n";
    line += "there are:";
    for (const ParallelPort &port : ports)
        line += " " + port.name + " (" + hex(port.base) + ", " + port.deviceFile + ")";
    return line + "\n";
}
