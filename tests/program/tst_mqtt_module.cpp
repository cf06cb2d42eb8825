// --mqtt's module, which the program loads only for --mqtt and finds relative to itself: a run
// without --mqtt maps neither the module nor libmosquitto, one with it maps both, and a program
// moved away from its module refuses --mqtt in one line.
#include "tests/support/file_contents.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/program_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const QByteArray Table = "7\n1\n120\n13\n";

// The shared objects a running process has mapped, by their file names.
QStringList mappedFiles(const QProcess &process)
{
    QStringList names;
    const QByteArray maps = fileContents("/proc/" + QString::number(process.processId()) + "/maps");
    for (const QByteArray &line : maps.split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            names << QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
    }
    names.removeDuplicates();
    return names;
}

bool mapsMosquitto(const QStringList &files)
{
    return files.contains("mqtt.so") ||
           std::any_of(files.begin(), files.end(),
                       [](const QString &name) { return name.startsWith("libmosquitto"); });
}

// Copies a file of the build tree to the same place under root; false where it could not.
bool copyFromBuild(const QString &file, const QString &root)
{
    const QString copy = root + '/' + QDir(PORTLAMPEN_BUILD_DIR).relativeFilePath(file);
    return QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(file, copy) &&
           QFile::setPermissions(copy, QFile::permissions(file));
}

} // namespace

class TestMqttModule : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnlyForMqtt_data();
    void loadedOnlyForMqtt();
    void foundBesideTheProgram_data();
    void foundBesideTheProgram();
};

void TestMqttModule::loadedOnlyForMqtt_data()
{
    QTest::addColumn<bool>("mqtt");

    QTest::newRow("without --mqtt") << false;
    QTest::newRow("with --mqtt") << true;
}

// A run without a window that has written its first line, from standard input.
void TestMqttModule::loadedOnlyForMqtt()
{
    QFETCH(bool, mqtt);
    MosquittoBroker broker({"allow_anonymous true"});
    QVERIFY(broker.start());
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("werte.dat"), Table));
    QStringList arguments{"--no-window", "--replay", "-", "--log", "-"};
    if (mqtt)
        arguments << "--mqtt" << QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())
                  << "--mqtt-name"
                  << "bench1";
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(PORTLAMPEN_PROGRAM, arguments);
    QVERIFY(program.waitForStarted());
    program.write("120\n");
    QByteArray log;
    while (log.count('\n') < 2 && program.waitForReadyRead())
        log += program.readAllStandardOutput();
    QCOMPARE(log.count('\n'), 2);

    const QStringList mapped = mappedFiles(program);
    QVERIFY2(mapped.contains(QFileInfo(PORTLAMPEN_PROGRAM).fileName()),
             qPrintable(mapped.join(' ')));
    QCOMPARE(mapsMosquitto(mapped), mqtt);

    program.closeWriteChannel();
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
}

void TestMqttModule::foundBesideTheProgram_data()
{
    QTest::addColumn<QByteArray>("module"); // what lies where the module belongs; "" for nothing
    QTest::addColumn<bool>("starts");

    QTest::newRow("no module") << QByteArray() << false;
    QTest::newRow("a file that is no module") << QByteArray("kein Modul\n") << false;
    QTest::newRow("the module moved along") << QByteArray("module") << true;
}

// Both programs moved to a tree of their own, laid out as in the build, the module there or not;
// the run with the window and the one without say the same, in English.
void TestMqttModule::foundBesideTheProgram()
{
    QFETCH(QByteArray, module);
    QFETCH(bool, starts);
    QTemporaryDir tree;
    QVERIFY(copyFromBuild(PORTLAMPEN_PROGRAM, tree.path()));
    QVERIFY(copyFromBuild(PORTLAMPEN_NO_WINDOW_PROGRAM, tree.path()));
    const QString moduleCopy =
        tree.path() + '/' + QDir(PORTLAMPEN_BUILD_DIR).relativeFilePath(PORTLAMPEN_MQTT_MODULE);
    if (module == "module")
        QVERIFY(copyFromBuild(PORTLAMPEN_MQTT_MODULE, tree.path()));
    else if (!module.isEmpty())
        QVERIFY(QDir().mkpath(QFileInfo(moduleCopy).path()) && writeFile(moduleCopy, module));
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("werte.dat"), Table));

    QStringList lines;
    for (const QStringList &run :
         {QStringList{"--no-window", "--replay", "-"}, QStringList{"--replay", "-"}}) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        program.setProcessEnvironment(offscreen());
        program.setReadChannel(QProcess::StandardError);
        // Nothing listens on port 1: a broker that is down only warns.
        program.start(tree.path() + '/' +
                          QDir(PORTLAMPEN_BUILD_DIR).relativeFilePath(PORTLAMPEN_PROGRAM),
                      run + QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-name", "b1"});
        QVERIFY(program.waitForStarted());
        if (starts) {
            lines << waitForProgramLines(program, 1).value(0);
            program.kill();
            QVERIFY(program.waitForFinished());
            continue;
        }
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitCode(), 2);
        const QStringList said = programLines(program.readAllStandardError());
        QCOMPARE(said.size(), 1);
        lines << said[0];
    }

    QCOMPARE(lines[1], lines[0]);
    if (starts)
        QCOMPARE(lines[0],
                 "portlampen: cannot reach the MQTT broker at mqtt://127.0.0.1:1 yet (Connection "
                 "refused); trying again, and keeping the latest 10000 lines for it");
    else
        QVERIFY2(lines[0].startsWith("portlampen: --mqtt cannot load its module \"" + moduleCopy +
                                     "\": "),
                 qPrintable(lines[0]));
    QCOMPARE(fileContents(folder.filePath("werte.dat")), Table);
}

QTEST_GUILESS_MAIN(TestMqttModule)
#include "tst_mqtt_module.moc"
