#include "tests/support/file_contents.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// scripts/git-hooks/commit-msg, which git runs on each new message and scripts/check-commits.sh
// on every message since the rules began (with --no-body-width on those before the rule of the
// body's width).
class TestCommitMessage : public QObject
{
    Q_OBJECT

private slots:
    void messageIsCheckedAsWritten_data();
    void messageIsCheckedAsWritten();
};

void TestCommitMessage::messageIsCheckedAsWritten_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("options");
    // What the hook says on standard error; empty when it takes the message.
    QTest::addColumn<QString>("said");

    const QByteArray subject72(72, 's');
    const QByteArray line72(72, 'b');
    const QByteArray line73(73, 'b');
    // 72 characters in 75 bytes.
    const QByteArray umlauts72 = QByteArray("für größer ") + QByteArray(61, 'x');
    const QString wide = QStringLiteral("commit-msg: a body line has more than 72 characters: ");

    QTest::newRow("subject and body of 72") << subject72 + "\n\n" + line72 + "\n"
                                            << QStringList{} << QString();
    QTest::newRow("subject of 73")
        << QByteArray(73, 's') + "\n\nWhy.\n"
        << QStringList{}
        << "commit-msg: the subject has more than 72 characters: " + QString(73, u's');
    QTest::newRow("no body") << QByteArray("Subject\n\n# a comment\n") << QStringList{}
                             << QStringLiteral("commit-msg: no body says why: Subject");
    QTest::newRow("a body line of 73") << "Subject\n\nWhy.\n" + line73 + "\nMore.\n"
                                       << QStringList{} << wide + line73;
    QTest::newRow("each wide line said")
        << "Subject\n\n" + line73 + "\nWhy.\n" + line73 + "c\n"
        << QStringList{} << wide + line73 + u'\n' + wide + line73 + u'c';
    QTest::newRow("characters, not bytes") << "Subject\n\n" + umlauts72 + "\n"
                                           << QStringList{} << QString();
    QTest::newRow("a line that holds a URL")
        << QByteArray("Subject\n\nAs systemd's manual says, in\n  "
                      "https://www.freedesktop.org/software/systemd/man/"
                      "systemd.unit.html#Unit%20Hierarchy\n")
        << QStringList{} << QString();
    QTest::newRow("a line that mentions the scheme alone")
        << "Subject\n\nWhy.\n" + line73 + " https:\n"
        << QStringList{} << wide + line73 + " https:";
    QTest::newRow("comments are not the body") << "Subject\n\nWhy.\n# " + line73 + "\n"
                                               << QStringList{} << QString();
    QTest::newRow("the diff of git commit --verbose")
        << "Subject\n\nWhy.\n"
           "# ------------------------ >8 ------------------------\n"
           "# Do not modify or remove the line above.\n"
           "diff --git a/README.md b/README.md\n+" +
               line73 + "\n"
        << QStringList{} << QString();
    QTest::newRow("before the rule of the width")
        << "Subject\n\n" + line73 + "\n"
        << QStringList{QStringLiteral("--no-body-width")} << QString();
    QTest::newRow("before the rule of the width, the subject still")
        << QByteArray(73, 's') + "\n\nWhy.\n"
        << QStringList{QStringLiteral("--no-body-width")}
        << "commit-msg: the subject has more than 72 characters: " + QString(73, u's');
}

void TestCommitMessage::messageIsCheckedAsWritten()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, options);
    QFETCH(QString, said);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("COMMIT_EDITMSG"));
    QVERIFY(writeFile(file, message));
    const QString hook = QFINDTESTDATA("../../scripts/git-hooks/commit-msg");
    QVERIFY(!hook.isEmpty());
    QProcess run;
    // The hook counts characters in a UTF-8 locale of its own, whatever the caller's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("sh"), QStringList{hook} + options + QStringList{file});
    QVERIFY(run.waitForFinished());
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()).trimmed(), said);
    QCOMPARE(run.exitCode(), said.isEmpty() ? 0 : 1);
}

QTEST_APPLESS_MAIN(TestCommitMessage)

#include "tst_commit_message.moc"
