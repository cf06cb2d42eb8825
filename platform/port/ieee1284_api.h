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
};

Ieee1284Api realIeee1284Api();
