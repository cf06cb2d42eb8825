#pragma once

#include "process/command_line.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"

#include <QtPlugin>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// --mqtt as the program sees it. The publisher lives in a module of its own (mqtt/mqtt_plugin.cpp)
// that the program loads only for --mqtt: a run without it maps neither libmosquitto nor the TLS
// libraries behind it. This header is all the program includes of the module.

// One line of the record, as the run hands it to the publisher.
struct RecordLine
{
    // As the log writes it, "2026-12-14T08:15:02.123+01:00".
    std::string_view time;
    PortReading reading;
    LampSet lamps;
    // The log's line with its LF (log/log_line.h).
    std::string_view csv;
};

// A run's publishing to its broker: mqtt/mqtt_publisher.h says what each call does.
class MqttPublishing
{
public:
    virtual ~MqttPublishing() = default;
    virtual void start() = 0;
    virtual void publish(const RecordLine &line) = 0;
    virtual void stop() = 0;
    virtual std::string statusText() const = 0;
};

// What the module offers: the check at the start. statusChanged is called, on the thread that
// opened it, whenever statusText() changes after the open.
class MqttModule
{
public:
    virtual ~MqttModule() = default;
    virtual std::unique_ptr<MqttPublishing> open(const MqttOptions &options,
                                                 std::ostream &diagnostics,
                                                 std::function<void()> statusChanged) = 0;
};

#define PortlampenMqttModuleId "org.example.portlampen.MqttModule/1"
Q_DECLARE_INTERFACE(MqttModule, PortlampenMqttModuleId)
