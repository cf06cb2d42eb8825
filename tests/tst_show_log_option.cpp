// The program itself started with --show-log: what it says and whether a window stays can only
// be seen from outside the process.
#include "log_line.h"
#include "program_output.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray aLog()
{
    return QByteArray::fromStdString(logHeader() +
                                     logLine(QDateTime::currentDateTime(), 120, LampSet(5)));
}

} // namespace

class TestShowLogOption : public QObject
{
    Q_OBJECT

private slots:
    void noLogEndsBeforeAnyWindow_data();
    void noLogEndsBeforeAnyWindow();
    void showsALogWithoutPortOrTable();
};

void TestShowLogOption::noLogEndsBeforeAnyWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.csv"
                             << "No such file or directory";
    QTest::newRow("a folder") << "folder"
                              << "Is a directory";
    QTest::newRow("no permission") << "locked.csv"
                                   << "Permission denied";
    QTest::newRow("a FIFO, no writer") << "fifo"
                                       << "not a regular file";
    QTest::newRow("the table file") << "werte.dat"
                                    << "not a log of portlampen --log (another first line)";
}

void TestShowLogOption::noLogEndsBeforeAnyWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    // Anyone may open it, so that only its kind stands in the way.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("fifo")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                      QFile::WriteOther));
    write(dir.filePath(QStringLiteral("werte.dat")), "3\r\n4\r\n");
    write(dir.filePath(QStringLiteral("locked.csv")), aLog());
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked.csv")), {}));

    // Root may read anything: then the program runs as nobody, from a copy it can reach.
    QString program = QStringLiteral(PORTLAMPEN_PROGRAM);
    QStringList arguments{QStringLiteral("--show-log"), name};
    if (::geteuid() == 0) {
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        const QString copy = dir.filePath(QStringLiteral("portlampen"));
        QVERIFY(QFile::copy(program, copy));
        arguments =
            QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy} + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.start(program, arguments);
    // A window would stay, and the process would not end.
    QVERIFY2(process.waitForFinished(), "the program did not end by itself");

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()),
             QStringList{
                 QStringLiteral("portlampen: cannot show the log \"%1\": %2").arg(name, reason)});
}

void TestShowLogOption::showsALogWithoutPortOrTable()
{
    QTemporaryDir folder;
    const QString log = QDir(folder.path()).filePath(QStringLiteral("werte.csv"));
    write(log, aLog() + "torn");

    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM), {QStringLiteral("--show-log"), log});
    QVERIFY(process.waitForStarted());
    // The window stays; neither the port's line nor a notice nor the table file comes.
    QVERIFY(!process.waitForFinished(1500));
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(programLines(process.readAllStandardError()), QStringList());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"werte.csv"});
}

QTEST_GUILESS_MAIN(TestShowLogOption)
#include "tst_show_log_option.moc"
