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
    void showsALogWithoutPortOrTable();
};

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
