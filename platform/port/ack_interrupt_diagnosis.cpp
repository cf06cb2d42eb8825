#include "platform/port/ack_interrupt_diagnosis.h"

#include <sstream>

namespace {

const std::string OwnPrefix = "portlampen: --ack-interrupt: ";

std::string hex(unsigned long address)
{
    std::ostringstream text;
    text << "0x" << std::hex << address;
    return text.str();
}

} // namespace

PortDiagnosis diagnoseAckInterrupt(const std::optional<ParallelPort> &port)
{
    if (!port || !(port->readable() || port->access == ParallelPort::Access::Held))
        return {};
    const std::string base = hex(port->base);
    const std::string onlyReads = ", so only what is read goes into the record; ";
    if (port->access == ParallelPort::Access::RawIo)
        return {OwnPrefix + port->name + " at " + base + " is read by raw I/O, which gets no " +
                    "interrupt" + onlyReads + "ppdev passes it on (sudo modprobe ppdev)\n",
                "Mit --ack-interrupt: " + port->name + " (" + base +
                    ") wird direkt gelesen und bekommt so keinen Interrupt; in die Aufzeichnung "
                    "kommt nur Gelesenes.\nAbhilfe: sudo modprobe ppdev."};
    if (port->irq < 0)
        return {OwnPrefix + port->name + " at " + base +
                    " has no interrupt (/proc/sys/dev/parport/" + port->name + "/irq reads -1)" +
                    onlyReads +
                    "give the port an IRQ in the BIOS setup, load its driver with one (sudo "
                    "modprobe -r ppdev parport_pc, then sudo modprobe parport_pc io=" +
                    base + " irq=7), or set the card's IRQ\n",
                "Mit --ack-interrupt: " + port->name + " (" + base +
                    ") hat keinen Interrupt; in die Aufzeichnung kommt nur Gelesenes.\nAbhilfe: "
                    "der Schnittstelle im BIOS-Setup einen IRQ geben, ihren Treiber mit einem "
                    "laden (sudo modprobe parport_pc io=" +
                    base + " irq=7) oder den IRQ der Karte einstellen."};
    const std::string irq = std::to_string(port->irq);
    return {OwnPrefix + "each interrupt of " + port->name + " (IRQ " + irq +
                ") on pin 10, ACK, goes into the record; the port stays held while reading, and "
                "print jobs wait until \"lesen\" is unticked or the program ends\n",
            "Mit --ack-interrupt kommt jeder Interrupt von " + port->name + " (IRQ " + irq +
                ") an Pin 10 (ACK) in die Aufzeichnung.\nBeim Lesen bleibt die Schnittstelle "
                "belegt: Druckaufträge warten, bis \"lesen\" aus ist oder das Programm endet."};
}
