#pragma once

#include <QString>

#include <iosfwd>

class MqttModule;

// Where --mqtt's module (mqtt/mqtt_module.h) lies for the program that runs: in folder, relative
// to the program's own, as it is installed and as the build tree lays it out. Known before the
// application object exists.
QString mqttModuleBesideProgram(const QString &folder);

// The module in file, loaded for the rest of the run; none, after a line on diagnostics, where
// it cannot be loaded. Before Qt's German words are installed, so that its reason, Qt's own,
// is English as the rest of standard error.
MqttModule *loadMqttModule(const QString &file, std::ostream &diagnostics);
