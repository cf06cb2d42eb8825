// File names that are no UTF-8 given to the program itself: they reach the file system as the
// bytes given, and messages show those bytes. QProcess would encode arguments as text, so a
// shell hands them over.
#include "log/log_line.h"
#include "tests/support/a_log.h"
#include "tests/support/program_output.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each byte as printf's octal escape, so that the shell's printf makes the bytes again.
QByteArray octalEscaped(const QByteArray &bytes)
{
    QByteArray escaped;
    for (const char byte : bytes)
        escaped += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
    return escaped;
}

// The program in folder with an option and a file name of any bytes.
void start(QProcess &process, const QString &folder, const QByteArray &option,
           const QByteArray &name)
{
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(offscreen());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\" \"$(printf \"$2\")\""),
                   QStringLiteral(PORTLAMPEN_PROGRAM), QString::fromLatin1(option),
                   QString::fromLatin1(octalEscaped(name))});
}

bool writeBytesFile(const QByteArray &path, const QByteArray &bytes)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    const bool written =
        ::write(descriptor, bytes.constData(), std::size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(descriptor) == 0 && written;
}

QByteArray readBytesFile(const QByteArray &path)
{
    QFile file;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// A folder of its own whose names need not decode, which QTemporaryDir could not remove.
struct Folder
{
    QTemporaryDir made;
    ~Folder() { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), made.path()}); }
    QString path() const { return made.path(); }
};

} // namespace

class TestFileNameBytes : public QObject
{
    Q_OBJECT

private slots:
    void namesReachTheFileSystemAsTheirBytes_data();
    void namesReachTheFileSystemAsTheirBytes();
    void refusalsShowTheBytes_data();
    void refusalsShowTheBytes();
};

void TestFileNameBytes::namesReachTheFileSystemAsTheirBytes_data()
{
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("name");
    // What the start line says; empty where the program holds the file open instead.
    QTest::addColumn<QString>("startLine");

    const QByteArray latin1Folder = "caf\xe9/";
    QTest::newRow("--replay, a byte that is no UTF-8")
        << QByteArray("--replay") << QByteArray("\xff.csv")
        << "portlampen: replaying \"\\xff.csv\", 2 changes over 1 s, instead of a port";
    QTest::newRow("--replay, a Latin-1 folder")
        << QByteArray("--replay") << latin1Folder + "werte.csv"
        << "portlampen: replaying \"caf\\xe9/werte.csv\", 2 changes over 1 s, instead of a port";
    QTest::newRow("--show-log, a byte that is no UTF-8")
        << QByteArray("--show-log") << QByteArray("\xff.csv") << QString();
    QTest::newRow("--show-log, a Latin-1 folder")
        << QByteArray("--show-log") << latin1Folder + "werte.csv" << QString();
    // Not the file that "\xff.csv" would give: both decode to the same replacement character.
    QTest::newRow("--log, a byte that is no UTF-8")
        << QByteArray("--log") << QByteArray("\xfe.csv") << QString();
    QTest::newRow("--log, a Latin-1 folder")
        << QByteArray("--log") << latin1Folder + "neu.csv" << QString();
}

void TestFileNameBytes::namesReachTheFileSystemAsTheirBytes()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, name);
    QFETCH(QString, startLine);

    Folder folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    QCOMPARE(::mkdir((base + "caf\xe9").constData(), 0755), 0);
    QVERIFY(writeBytesFile(base + "\xff.csv", aLog()));
    if (option != "--log")
        QVERIFY(writeBytesFile(base + name, aLog()));

    QProcess process;
    start(process, folder.path(), option, name);
    QVERIFY(process.waitForStarted());
    if (startLine.isEmpty()) {
        QTRY_VERIFY2(holdsOpen(process, base + name), process.readAllStandardError());
    } else {
        QCOMPARE(waitForProgramLines(process, 1).value(0), startLine);
    }
    process.terminate();
    QVERIFY(process.waitForFinished());
    // Logged into a file of its own: not into the other name that decodes alike.
    if (option == "--log")
        QVERIFY(readBytesFile(base + name).startsWith(QByteArray::fromStdString(logHeader())));
    QCOMPARE(readBytesFile(base + "\xff.csv"), aLog());
}

void TestFileNameBytes::refusalsShowTheBytes_data()
{
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("line");

    QTest::newRow("--replay")
        << QByteArray("--replay") << QByteArray("\xfe.csv")
        << "portlampen: cannot replay \"\\xfe.csv\": No such file or directory";
    QTest::newRow("--show-log") << QByteArray("--show-log") << QByteArray("caf\xe9/\xfe.csv")
                                << "portlampen: cannot show the log \"caf\\xe9/\\xfe.csv\": No "
                                   "such file or directory";
    QTest::newRow("--log") << QByteArray("--log") << QByteArray("caf\xe9/neu.csv")
                           << "portlampen: cannot open the log file \"caf\\xe9/neu.csv\": No such "
                              "file or directory";
}

// One line that shows the bytes as escapes, exit status 2.
void TestFileNameBytes::refusalsShowTheBytes()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, name);
    QFETCH(QString, line);

    Folder folder;
    QProcess process;
    start(process, folder.path(), option, name);
    QVERIFY2(process.waitForFinished(), "the program did not end by itself");

    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()), QStringList{line});
}

QTEST_GUILESS_MAIN(TestFileNameBytes)
#include "tst_file_name_bytes.moc"
