#include "platform/file/quoted_file_name.h"

#include <QtTest>

class TestQuotedFileName : public QObject
{
    Q_OBJECT

private slots:
    void showsEveryNameOnOneLine_data();
    void showsEveryNameOnOneLine();
};

void TestQuotedFileName::showsEveryNameOnOneLine_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain") << QByteArray("werte.csv") << QByteArray("\"werte.csv\"");
    QTest::newRow("empty") << QByteArray() << QByteArray("\"\"");
    QTest::newRow("blanks stay") << QByteArray("/tmp/a b.csv") << QByteArray("\"/tmp/a b.csv\"");
    QTest::newRow("UTF-8 stays") << QByteArray("M\xc3\xa4rz/\xe2\x82\xac.csv")
                                 << QByteArray("\"M\xc3\xa4rz/\xe2\x82\xac.csv\"");
    QTest::newRow("four bytes stay")
        << QByteArray("\xf0\x9f\x92\xa1") << QByteArray("\"\xf0\x9f\x92\xa1\"");
    // The line would end inside the name.
    QTest::newRow("newline") << QByteArray("a\nb") << QByteArray("\"a\\nb\"");
    QTest::newRow("CR and tab") << QByteArray("a\r\tb") << QByteArray("\"a\\r\\tb\"");
    QTest::newRow("escape and DEL") << QByteArray("\x1b[2J\x7f") << QByteArray("\"\\x1b[2J\\x7f\"");
    QTest::newRow("a C1 control") << QByteArray("a\xc2\x85"
                                                "b")
                                  << QByteArray("\"a\\xc2\\x85b\"");
    // Otherwise a name could look like its own escape or end early.
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\n") << QByteArray("\"a\\\"b\\\\n\"");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QByteArray("\"caf\\xe9\"");
    QTest::newRow("no UTF-8 at all") << QByteArray("\xff\xfe") << QByteArray("\"\\xff\\xfe\"");
    QTest::newRow("a lead byte cut off at the end")
        << QByteArray("a\xe2\x82") << QByteArray("\"a\\xe2\\x82\"");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\"\\xc0\\xaf\"");
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\"\\xed\\xa0\\x80\"");
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QByteArray("\"\\xf4\\x90\\x80\\x80\"");
    QTest::newRow("a zero byte") << QByteArray("a\0b", 3) << QByteArray("\"a\\x00b\"");
}

void TestQuotedFileName::showsEveryNameOnOneLine()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);

    QCOMPARE(QByteArray::fromStdString(
                 quotedFileName(std::string_view(name.constData(), std::size_t(name.size())))),
             shown);
}

QTEST_APPLESS_MAIN(TestQuotedFileName)
#include "tst_quoted_file_name.moc"
