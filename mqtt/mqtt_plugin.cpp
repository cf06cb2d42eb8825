// The module that the program loads for --mqtt (mqtt/mqtt_module.h), built as a Qt plugin around
// MqttPublisher.
#include "mqtt/mqtt_module.h"
#include "mqtt/mqtt_publisher.h"

#include <QObject>

class MqttPlugin : public QObject, public MqttModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PortlampenMqttModuleId)
    Q_INTERFACES(MqttModule)

public:
    std::unique_ptr<MqttPublishing> open(const MqttOptions &options, std::ostream &diagnostics,
                                         std::function<void()> statusChanged) override
    {
        std::unique_ptr<MqttPublisher> publisher = MqttPublisher::open(options, diagnostics);
        if (publisher)
            connect(publisher.get(), &MqttPublisher::statusChanged, publisher.get(),
                    std::move(statusChanged));
        return publisher;
    }
};

#include "mqtt_plugin.moc"
