// Where --mqtt's module is and what is said where it cannot be loaded. That it loads and publishes
// is tests/polling/tst_recorder_mqtt.cpp's, and that a program finds it beside itself
// tests/program/tst_mqtt_module.cpp's.
#include "mqtt/mqtt_module.h"
#include "polling/mqtt_module_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

class TestMqttModuleLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheModule();
    void refusedWhereTheModuleCannotLoad_data();
    void refusedWhereTheModuleCannotLoad();
};

void TestMqttModuleLoader::loadsTheModule()
{
    std::ostringstream said;

    QVERIFY(loadMqttModule(PORTLAMPEN_MQTT_MODULE, said));

    QCOMPARE(said.str(), std::string());
}

void TestMqttModuleLoader::refusedWhereTheModuleCannotLoad_data()
{
    QTest::addColumn<QString>("module");   // a file name in a fresh folder, or a path of its own
    QTest::addColumn<QByteArray>("bytes"); // what that file holds; "" for no file
    QTest::addColumn<QString>("reason");   // how the line ends; "" for the loader's own words

    QTest::newRow("no file") << "mqtt.so" << QByteArray() << QString();
    QTest::newRow("a file that is no library")
        << "mqtt.so" << QByteArray("kein Modul\n") << QString();
    QTest::newRow("a Qt plugin of another kind")
        << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqoffscreen.so"
        << QByteArray() << "it is no --mqtt module of this program";
}

void TestMqttModuleLoader::refusedWhereTheModuleCannotLoad()
{
    QFETCH(QString, module);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    if (QFileInfo(module).isRelative())
        module = folder.filePath(module);
    if (!bytes.isEmpty()) {
        QFile file(module);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    } else if (!reason.isEmpty()) {
        QVERIFY2(QFileInfo::exists(module), qPrintable(module));
    }
    std::ostringstream said;

    QCOMPARE(loadMqttModule(module, said), nullptr);

    const QString line = QString::fromStdString(said.str());
    QVERIFY2(line.startsWith("portlampen: --mqtt cannot load its module \"" + module + "\": "),
             qPrintable(line));
    QVERIFY2(line.endsWith(reason + '\n'), qPrintable(line));
    QCOMPARE(line.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestMqttModuleLoader)
#include "tst_mqtt_module_loader.moc"
