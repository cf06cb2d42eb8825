#pragma once

struct parport;
struct parport_list;

// The libieee1284 calls the reader makes, as a table so tests can stand in for the library.
struct Ieee1284Api
{
    int (*findPorts)(parport_list *list, int flags);
    void (*freePorts)(parport_list *list);
    int (*open)(parport *port, int flags, int *capabilities);
    int (*close)(parport *port);
    int (*claim)(parport *port);
    void (*release)(parport *port);
    int (*readData)(parport *port);
    int (*readStatus)(parport *port);
    // The descriptor that poll() finds readable once the port's interrupt came, and the count of
    // interrupts since the last call (ppdev's PPCLRIRQ), which sets it back to none.
    int (*irqDescriptor)(parport *port);
    int (*clearIrq)(parport *port, unsigned int *count);
};

Ieee1284Api realIeee1284Api();
