#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QFile::WriteOnly) &&
           file.write(text) == text.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// scripts/start.sh, which decides between the port and the demo by asking the program whether a
// port can be read now; scripts/install-deps.sh's two lists; and scripts/demo.sh, which start.sh
// runs where no port can be read. Stand-ins for the installer, cmake and the program say how
// they were started and whether the demo's folder was locked for the program.
class TestStartScripts : public QObject
{
    Q_OBJECT

private slots:
    void startsOnAReadablePortOrTheDemo_data();
    void startsOnAReadablePortOrTheDemo();
    void startInstallsOnlyWhatRunningNeeds();
    void demoFolder_data();
    void demoFolder();
    void unusableDemoFolderIsSaidInOneLine();
    void secondDemoIsRefused();

private:
    struct Run
    {
        int exitCode = -1;
        QByteArray output;
        QByteArray error;
    };
    Run
    runScript(const QString &script, const QStringList &arguments,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    Run runDemo(const QString &xdgDataHome);
    QString writeStandIn();

    QTemporaryDir home_;
};

TestStartScripts::Run TestStartScripts::runScript(const QString &script,
                                                  const QStringList &arguments,
                                                  const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("sh"), QStringList{script} + arguments);
    if (!process.waitForFinished(60000))
        qWarning("the script did not end");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString TestStartScripts::writeStandIn()
{
    const QString standIn = home_.filePath(QStringLiteral("program"));
    writeFile(standIn, "#!/bin/sh\n"
                       "pwd\n"
                       "if flock --nonblock . true; then echo unlocked; else echo locked; fi\n"
                       "echo \"$@\"\n");
    QFile::setPermissions(standIn, QFile::permissions(standIn) | QFile::ExeOwner);
    return standIn;
}

TestStartScripts::Run TestStartScripts::runDemo(const QString &xdgDataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    if (xdgDataHome.isNull())
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
    else
        environment.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
    return runScript(QFINDTESTDATA("../../scripts/demo.sh"), {writeStandIn()}, environment);
}

void TestStartScripts::startsOnAReadablePortOrTheDemo_data()
{
    QTest::addColumn<int>("listPortsStatus");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("started");

    QTest::newRow("a port can be read") << 0 << QStringList{} << "here:";
    QTest::newRow("no port can be read")
        << 1 << QStringList{} << "demo:--replay bench.csv --history";
    QTest::newRow("a port asked for")
        << 1 << QStringList{"--port", "parport1"} << "here:--port parport1";
}

void TestStartScripts::startsOnAReadablePortOrTheDemo()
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
    QVERIFY(writeScript(tree.filePath("bin/cmake"), "#!/bin/sh\nexit 0\n"));
    const QString noted = tree.filePath("started");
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
    environment.insert("PATH", tree.filePath("bin") + ':' + environment.value("PATH"));
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    script.setProcessEnvironment(environment);
    script.setWorkingDirectory(tree.path());
    script.start("sh", QStringList{tree.filePath("scripts/start.sh")} + arguments);
    QVERIFY(script.waitForFinished());
    QCOMPARE(script.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(fileContents(noted)).trimmed(), started);
}

void TestStartScripts::startInstallsOnlyWhatRunningNeeds()
{
    const QString script = QFINDTESTDATA("../../scripts/install-deps.sh");
    const Run run = runScript(script, {QStringLiteral("--list"), QStringLiteral("run")});
    const Run test = runScript(script, {QStringLiteral("--list"), QStringLiteral("test")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(test.exitCode, 0);
    const QStringList runPackages =
        QString::fromUtf8(run.output.trimmed()).split(' ', Qt::SkipEmptyParts);
    const QStringList testPackages =
        QString::fromUtf8(test.output.trimmed()).split(' ', Qt::SkipEmptyParts);
    QVERIFY(runPackages.contains(QStringLiteral("qt6-base-dev")));
    QVERIFY(runPackages.contains(QStringLiteral("qt6-translations-l10n")));
    for (const QString &package : runPackages)
        QVERIFY2(testPackages.contains(package), qPrintable(package));
    for (const char *testTool : {"qemu-system-x86", "linux-image-amd64", "lintian", "clang",
                                 "libbenchmark-dev", "busybox-static", "xvfb"}) {
        QVERIFY2(!runPackages.contains(QLatin1String(testTool)), testTool);
        QVERIFY2(testPackages.contains(QLatin1String(testTool)), testTool);
    }
}

void TestStartScripts::demoFolder_data()
{
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("folderUnderHome");

    QTest::newRow("unset") << QString() << ".local/share/portlampen/demo";
    QTest::newRow("absolute") << "<home>/data"
                              << "data/portlampen/demo";
    // Relative values are to be ignored.
    QTest::newRow("relative") << "data"
                              << ".local/share/portlampen/demo";
}

void TestStartScripts::demoFolder()
{
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, folderUnderHome);

    QTemporaryDir startedIn;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(startedIn.path());
    const Run demo = runDemo(xdgDataHome.replace(QStringLiteral("<home>"), home_.path()));
    QDir::setCurrent(previous);

    const QString folder = home_.filePath(folderUnderHome);
    QCOMPARE(demo.exitCode, 0);
    QCOMPARE(QString::fromLocal8Bit(demo.output),
             folder + "\nlocked\n--replay bench.csv --history\n");
    QCOMPARE(fileContents(folder + "/werte.dat"),
             fileContents(QFINDTESTDATA("../../demo/werte.dat")));
    QCOMPARE(everythingIn(startedIn.path()), QStringList());
    QVERIFY(QDir(folder).removeRecursively());
}

void TestStartScripts::unusableDemoFolderIsSaidInOneLine()
{
    const Run demo = runDemo(QStringLiteral("/proc/nope"));
    QCOMPARE(demo.exitCode, 1);
    QCOMPARE(demo.output, QByteArray());
    const QString error = QString::fromLocal8Bit(demo.error);
    QCOMPARE(error.count('\n'), 1);
    QVERIFY2(error.startsWith("portlampen: cannot make the demo's folder "
                              "/proc/nope/portlampen/demo ("),
             qPrintable(error));
    QVERIFY2(error.endsWith("): set XDG_DATA_HOME to a folder you may write into, or unset it to "
                            "use ~/.local/share\n"),
             qPrintable(error));
}

// While a demo runs, which holds the lock on its folder, a second one says so and ends well,
// leaving the folder as it is.
void TestStartScripts::secondDemoIsRefused()
{
    const QString folder = home_.filePath(QStringLiteral(".local/share/portlampen/demo"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/werte.dat", "1\r\n2\r\n"));
    const int running = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(running >= 0);
    QCOMPARE(::flock(running, LOCK_EX | LOCK_NB), 0);

    const Run second = runDemo(QString());
    ::close(running);

    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.output, QByteArray());
    QCOMPARE(QString::fromLocal8Bit(second.error), "portlampen: the demo already runs in " +
                                                       folder +
                                                       "; use that window, or close it first\n");
    QCOMPARE(everythingIn(folder), QStringList{folder + "/werte.dat"});
    QCOMPARE(fileContents(folder + "/werte.dat"), QByteArray("1\r\n2\r\n"));
    QVERIFY(QDir(folder).removeRecursively());
}

QTEST_MAIN(TestStartScripts)

#include "tst_start_scripts.moc"
