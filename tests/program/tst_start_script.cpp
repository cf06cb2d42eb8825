// scripts/start.sh decides between the port and the demo by asking the program whether a port
// can be read now. It runs here in a copy of its tree whose installer, cmake and program are
// stand-ins: the program says through its exit status whether a port is readable and notes
// how it was started.
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the folders above the path, too, and gives false as soon as one step fails. The file
// closes on return, which also flushes it; a script still open for writing could not be executed.
bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QFile::WriteOnly) &&
           file.write(text) == text.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestStartScript : public QObject
{
    Q_OBJECT

private slots:
    void startsOnAReadablePortOrTheDemo_data();
    void startsOnAReadablePortOrTheDemo();
};

void TestStartScript::startsOnAReadablePortOrTheDemo_data()
{
    QTest::addColumn<int>("listPortsStatus");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("started");

    QTest::newRow("a port can be read") << 0 << QStringList{} << "here:";
    QTest::newRow("no port can be read")
        << 1 << QStringList{} << "demo:--replay bench.csv --history";
    // The status is 1 here as well, so only the given arguments can keep the demo from starting.
    QTest::newRow("a port asked for")
        << 1 << QStringList{"--port", "parport1"} << "here:--port parport1";
}

void TestStartScript::startsOnAReadablePortOrTheDemo()
{
    QFETCH(int, listPortsStatus);
    QFETCH(QStringList, arguments);
    QFETCH(QString, started);
    QTemporaryDir tree;
    QTemporaryDir home;
    const QString source = QFINDTESTDATA("../../scripts/start.sh");
    QVERIFY(!source.isEmpty());
    QVERIFY(QDir().mkpath(tree.filePath("scripts")));
    QVERIFY(QFile::copy(source, tree.filePath("scripts/start.sh")));
    for (const char *name : {"scripts/configure.sh", "scripts/demo.sh"})
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../../") + name), tree.filePath(name)));
    QVERIFY(QDir().mkpath(tree.filePath("demo")));
    for (const char *name : {"demo/werte.dat", "demo/bench.csv"})
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../../") + name), tree.filePath(name)));
    QVERIFY(writeScript(tree.filePath("scripts/install-deps.sh"), "#!/bin/sh\nexit 0\n"));
    // Does nothing, so the program written below stays in the build folder as it is.
    QVERIFY(writeScript(tree.filePath("bin/cmake"), "#!/bin/sh\nexit 0\n"));
    const QString noted = tree.filePath("started");
    // The question for ports exits before anything is noted, so the file holds a real start only.
    // With status 1 the first line becomes "exit 1"; the second arg() call fills %2 and %3 in one
    // pass, so a path is not searched for place markers. A start under home with --history alone
    // would note "demo:--history".
    QVERIFY(writeScript(tree.filePath("build/app/portlampen"),
                        QStringLiteral("#!/bin/sh\n"
                                       "if [ \"$1\" = --list-ports ]; then exit %1; fi\n"
                                       "case $PWD in \"%2\"*) where=demo ;; *) where=here ;; esac\n"
                                       "echo \"$where:$*\" > \"%3\"\n")
                            .arg(listPortsStatus)
                            .arg(home.path(), noted)
                            .toUtf8()));

    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tree's bin comes first so that its cmake is found before an installed one; the rest of
    // PATH still supplies the ordinary tools.
    environment.insert("PATH", tree.filePath("bin") + ':' + environment.value("PATH"));
    environment.insert("HOME", home.path());
    // An inherited value could lead out of the temporary home, into the data of whoever runs the
    // tests.
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    script.setProcessEnvironment(environment);
    script.setWorkingDirectory(tree.path());
    script.start("sh", QStringList{tree.filePath("scripts/start.sh")} + arguments);
    QVERIFY(script.waitForFinished());
    QCOMPARE(script.exitCode(), 0);
    // trimmed() takes off the newline that echo adds.
    QCOMPARE(QString::fromUtf8(fileContents(noted)).trimmed(), started);
}

QTEST_GUILESS_MAIN(TestStartScript)
#include "tst_start_script.moc"
