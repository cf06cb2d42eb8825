#include "polling/mqtt_module_loader.h"

#include "mqtt/mqtt_module.h"
#include "platform/file/quoted_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#include <ostream>

QString mqttModuleBesideProgram(const QString &folder)
{
    // Where this program is, not where it was started from: the path of argv[0] may be neither.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).path() + '/' + folder + "/mqtt.so");
}

MqttModule *loadMqttModule(const QString &file, std::ostream &diagnostics)
{
    QPluginLoader loader(file);
    QObject *instance = loader.instance();
    if (MqttModule *module = qobject_cast<MqttModule *>(instance))
        return module;
    const QString reason =
        instance ? QStringLiteral("it is no --mqtt module of this program") : loader.errorString();
    if (instance)
        loader.unload();
    // In one write, so that the line never mixes with what another thread says.
    diagnostics << "portlampen: --mqtt cannot load its module " +
                       quotedFileName(QFile::encodeName(file).toStdString()) + ": " +
                       reason.toStdString() + '\n';
    return nullptr;
}
