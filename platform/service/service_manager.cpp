#include "platform/service/service_manager.h"

#include <systemd/sd-daemon.h>

void tellServiceManagerReady()
{
    sd_notify(0, "READY=1");
}

void tellServiceManagerStatus(const std::string &status)
{
    sd_notify(0, ("STATUS=" + status).c_str());
}
