#include "platform/port/parport_system.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The real machine's look at who has a device open: by the device, not by the path it was
// opened under, which another mount namespace may give to another device.
class TestParportSystem : public QObject
{
    Q_OBJECT

private slots:
    void findsWhoHasTheDeviceOpen_data();
    void findsWhoHasTheDeviceOpen();
};

void TestParportSystem::findsWhoHasTheDeviceOpen_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");

    QTest::newRow("the path it opened") << "/dev/null" << true;
    QTest::newRow("another device") << "/dev/zero" << false;
    QTest::newRow("another node of the same device") << "<node of /dev/null>" << true;
    QTest::newRow("a node of another device") << "<node of /dev/zero>" << false;
}

void TestParportSystem::findsWhoHasTheDeviceOpen()
{
    QFETCH(QString, asked);
    QFETCH(bool, found);

    QTemporaryDir folder;
    if (asked.startsWith('<')) {
        const QString device = asked.section(' ', 2).chopped(1);
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(device).constData(), &status), 0);
        asked = folder.filePath(QStringLiteral("node"));
        if (::mknod(QFile::encodeName(asked).constData(), S_IFCHR | 0600, status.st_rdev) != 0)
            QSKIP("no device nodes can be made here (only root may)");
    }
    // A child that has /dev/null open, and says so once it has.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        const int fd = ::open("/dev/null", O_RDONLY);
        const char opened = fd >= 0 ? '1' : '0';
        if (::write(ready[1], &opened, 1) == 1)
            ::pause();
        std::_Exit(0);
    }
    ::close(ready[1]);
    char opened = 0;
    QCOMPARE(::read(ready[0], &opened, 1), ssize_t(1));
    ::close(ready[0]);

    const std::vector<FileUser> users = realParportSystem().programsUsing(asked.toStdString());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    QCOMPARE(opened, '1');
    const bool holderFound = std::any_of(users.begin(), users.end(),
                                         [&](const FileUser &user) { return user.pid == holder; });
    QCOMPARE(holderFound, found);
}

QTEST_MAIN(TestParportSystem)

#include "tst_parport_system.moc"
