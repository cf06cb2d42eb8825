#include "platform/port/ieee1284_api.h"

#include <ieee1284.h>

Ieee1284Api realIeee1284Api()
{
    return {
        .findPorts = ieee1284_find_ports,
        .freePorts = ieee1284_free_ports,
        .open = ieee1284_open,
        .close = ieee1284_close,
        .claim = ieee1284_claim,
        .release = ieee1284_release,
        .readData = ieee1284_read_data,
        .readStatus = ieee1284_read_status,
        .irqDescriptor = ieee1284_get_irq_fd,
        .clearIrq = ieee1284_clear_irq,
    };
}
