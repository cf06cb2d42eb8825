#include "replay/value_lines.h"

#include <QtTest>

namespace {

// "3" for a line holding 3, "-" for a line that is no value.
QStringList shown(const std::vector<ValueLines::Line> &lines)
{
    QStringList result;
    for (const ValueLines::Line &line : lines)
        result << QStringLiteral("%1:%2")
                      .arg(line.number)
                      .arg(line.value ? QString::number(*line.value) : QStringLiteral("-"));
    return result;
}

} // namespace

class TestValueLines : public QObject
{
    Q_OBJECT

private slots:
    void valueOfALine_data();
    void valueOfALine();
    void linesAsBytesCome_data();
    void linesAsBytesCome();
};

void TestValueLines::valueOfALine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("value"); // -1 for none

    QTest::newRow("decimal") << QByteArray("120") << 120;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("top") << QByteArray("255") << 255;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("hex") << QByteArray("0x78") << 120;
    QTest::newRow("hex, capitals") << QByteArray("0XFF") << 255;
    QTest::newRow("blanks and CR around") << QByteArray(" \t42 \r") << 42;
    QTest::newRow("above 255") << QByteArray("256") << -1;
    QTest::newRow("hex above 255") << QByteArray("0x100") << -1;
    QTest::newRow("far above, no overflow") << QByteArray("99999999999999999999") << -1;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+5") << -1;
    QTest::newRow("hex prefix alone") << QByteArray("0x") << -1;
    QTest::newRow("hex with a sign") << QByteArray("0x-1") << -1;
    QTest::newRow("two numbers") << QByteArray("1 2") << -1;
    QTest::newRow("word") << QByteArray("abc") << -1;
    QTest::newRow("trailing letter") << QByteArray("12a") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("blank") << QByteArray("  ") << -1;
}

void TestValueLines::valueOfALine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, value);

    const std::optional<std::uint8_t> parsed =
        parseValueLine(std::string_view(line.constData(), std::size_t(line.size())));
    QCOMPARE(parsed ? int(*parsed) : -1, value);
}

void TestValueLines::linesAsBytesCome_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one line a piece")
        << QByteArrayList{"120\n", "13\n"} << QStringList{"1:120", "2:13"};
    QTest::newRow("several lines in one piece, one bad")
        << QByteArrayList{"1\nzwei\n3\n"} << QStringList{"1:1", "2:-", "3:3"};
    QTest::newRow("a line split over pieces")
        << QByteArrayList{"1", "2", "0\r", "\n"} << QStringList{"1:120"};
    QTest::newRow("a last line without LF counts at the end")
        << QByteArrayList{"5\n7"} << QStringList{"1:5", "2:7"};
    QTest::newRow("an empty line is no value")
        << QByteArrayList{"5\n\n6\n"} << QStringList{"1:5", "2:-", "3:6"};
    QTest::newRow("an overlong line is one bad line")
        << QByteArrayList{QByteArray(100, '1'), QByteArray(100, '1') + "\n8\n"}
        << QStringList{"1:-", "2:8"};
    QTest::newRow("overlong in one piece")
        << QByteArrayList{QByteArray(200, ' ') + "8\n9\n"} << QStringList{"1:-", "2:9"};
    QTest::newRow("nothing at all") << QByteArrayList{} << QStringList{};
}

void TestValueLines::linesAsBytesCome()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, lines);

    ValueLines reader;
    std::vector<ValueLines::Line> read;
    for (const QByteArray &piece : pieces)
        reader.read(std::string_view(piece.constData(), std::size_t(piece.size())), read);
    reader.finish(read);
    QCOMPARE(shown(read), lines);
}

QTEST_APPLESS_MAIN(TestValueLines)
#include "tst_value_lines.moc"
