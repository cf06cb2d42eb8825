/*
 * Checks the text of a log line field by field: the time with its UTC offset, the byte's value,
 * five pins as 0 or 1, and the lit lamps as digits. Lines are built through the helpers at() and
 * line() and compared with literal text or with the columns that logHeader() names. The header and
 * both kinds of line have to agree on the number and order of columns, so a new column means
 * changes to all three and to the expected texts here.
 */
#include "log/log_line.h"
#include "tests/support/lamp_digits.h"

#include <QDateTime>
#include <QtTest>

namespace {

QDateTime at(int offsetSeconds, QTime clock = QTime(8, 15, 2, 123))
{
    return QDateTime(QDate(2026, 12, 14), clock, Qt::OffsetFromUTC, offsetSeconds);
}

QString line(const QDateTime &time, int value, const QString &lit)
{
    return QString::fromStdString(logLine(time, value, lampsFromDigits(lit)));
}

} // namespace

class TestLogLine : public QObject
{
    Q_OBJECT

private slots:
    void headerNamesEachColumn_data();
    void headerNamesEachColumn();
    void pinsAndLamps_data();
    void pinsAndLamps();
    void time_data();
    void time();
    void noReading_data();
    void noReading();
};

void TestLogLine::headerNamesEachColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("field");

    // Each pin alone high (BUSY's bit is inverted, so 128 sets every bit but BUSY's low).
    QTest::newRow("ACK") << "pin10_ack" << 128 + 64 << ""
                         << "1";
    QTest::newRow("BUSY") << "pin11_busy" << 0 << ""
                          << "1";
    QTest::newRow("PAPER END") << "pin12_paper_end" << 128 + 32 << ""
                               << "1";
    QTest::newRow("SELECT") << "pin13_select" << 128 + 16 << ""
                            << "1";
    QTest::newRow("ERROR") << "pin15_error" << 128 + 8 << ""
                           << "1";
    // 77 also sets bits of pins (64 + 8 + 4 + 1), which does no harm: the other pins are compared
    // only in rows whose name starts with "pin".
    QTest::newRow("value") << "value" << 77 << ""
                           << "77";
    QTest::newRow("lamps") << "lamps" << 128 << "24"
                           << "24";
}

// A reader finds a column by its name: under each name stands what it names, and no other pin
// is high where one pin alone is.
void TestLogLine::headerNamesEachColumn()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, lit);
    QFETCH(QString, field);
    const QString header = QString::fromStdString(logHeader());
    QVERIFY(header.endsWith(u'\n'));
    const QStringList names = header.chopped(1).split(u',');
    // Only the line end is cut off. Empty fields survive the split, so a row without lamps still
    // has as many fields as the header has names.
    const QStringList fields = line(at(0), value, lit).chopped(1).split(u',');
    QCOMPARE(fields.size(), names.size());
    QVERIFY(names.contains(name));
    // Looked up by name, so this test still passes if a column moves in both header and line. The
    // order itself is fixed by the texts in pinsAndLamps_data.
    QCOMPARE(fields[names.indexOf(name)], field);
    if (name.startsWith(u"pin")) {
        for (int column = 0; column < names.size(); ++column) {
            if (names[column].startsWith(u"pin") && names[column] != name)
                QVERIFY2(fields[column] == u"0", qPrintable(names[column]));
        }
    }
}

void TestLogLine::pinsAndLamps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("fields");

    // BUSY's bit is inverted: 0 in the byte is a high pin 11.
    QTest::newRow("0: only BUSY high") << 0 << ""
                                       << "0,0,1,0,0,0,";
    QTest::newRow("128: every pin low") << 128 << ""
                                        << "128,0,0,0,0,0,";
    QTest::newRow("255: all but BUSY high") << 255 << ""
                                            << "255,1,0,1,1,1,";
    // 120 is 64 + 32 + 16 + 8 with the 128 bit clear, which makes the four plain pins high and,
    // being inverted, BUSY too.
    QTest::newRow("120: every pin high") << 120 << ""
                                         << "120,1,1,1,1,1,";
    QTest::newRow("64: ACK") << 64 << ""
                             << "64,1,1,0,0,0,";
    QTest::newRow("32: PAPER END") << 32 << ""
                                   << "32,0,1,1,0,0,";
    QTest::newRow("16: SELECT") << 16 << ""
                                << "16,0,1,0,1,0,";
    QTest::newRow("8: ERROR") << 8 << ""
                              << "8,0,1,0,0,1,";
    QTest::newRow("bits 0 to 2 are no input pins") << 7 << ""
                                                   << "7,0,1,0,0,0,";
    // Given as "31" but written as "13": the digits come out in rising order, whatever the order
    // they were given in.
    QTest::newRow("lamps in order") << 7 << "31"
                                    << "7,0,1,0,0,0,13";
    QTest::newRow("all lamps") << 7 << "54321"
                               << "7,0,1,0,0,0,12345";
}

void TestLogLine::pinsAndLamps()
{
    QFETCH(int, value);
    QFETCH(QString, lit);
    QFETCH(QString, fields);

    const QString made = line(at(3600), value, lit);
    // Everything after the first comma, which leaves out the time. A time never holds a comma, so
    // the cut falls before the value.
    QCOMPARE(made.section(u',', 1), fields + u'\n');
    QCOMPARE(made.count(u','), QString::fromStdString(logHeader()).count(u','));
}

void TestLogLine::time_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("east of UTC") << at(3600) << "2026-12-14T08:15:02.123+01:00";
    // The sign covers hours and minutes together: -12600 seconds is -03:30, while rounding the
    // hours down would give -4 and 30 minutes over.
    QTest::newRow("west, half hour") << at(-(3 * 3600 + 1800)) << "2026-12-14T08:15:02.123-03:30";
    QTest::newRow("quarter hour") << at(5 * 3600 + 2700) << "2026-12-14T08:15:02.123+05:45";
    QTest::newRow("offset 0") << at(0) << "2026-12-14T08:15:02.123+00:00";
    // Qt's ISO format ends a UTC time in "Z", whereas the log keeps one shape for every line.
    QTest::newRow("UTC itself, no Z")
        << QDateTime(QDate(2026, 12, 14), QTime(8, 15, 2, 123), Qt::UTC)
        << "2026-12-14T08:15:02.123+00:00";
    QTest::newRow("whole second") << at(3600, QTime(8, 15, 2)) << "2026-12-14T08:15:02.000+01:00";
    // In UTC this is already 1 March, 00:59:59.999, so a date taken from UTC beside a local clock
    // would show.
    QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999),
                                           Qt::OffsetFromUTC, -3600)
                              << "2028-02-29T23:59:59.999-01:00";
    QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::UTC)
                                 << "1969-12-31T23:00:00.000+00:00";
    QTest::newRow("small numbers padded")
        << QDateTime(QDate(2027, 1, 5), QTime(0, 0, 0, 7), Qt::OffsetFromUTC, 3600)
        << "2027-01-05T00:00:00.007+01:00";
}

void TestLogLine::time()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);

    // 9 is 8 + 1: ERROR is high, BUSY is high because its bit is clear, and bit 0 belongs to no
    // pin.
    QCOMPARE(line(time, 9, "2"), text + ",9,0,1,0,0,1,2\n");
}

void TestLogLine::noReading_data()
{
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("text");

    QTest::newRow("lamp 5, as 255 lights it") << "5"
                                              << "2026-12-14T08:15:02.123+01:00,,,,,,,5\n";
    // Seven commas part eight fields, and with no lamp lit the last field is empty too, so the
    // line ends in a comma.
    QTest::newRow("no lamp") << ""
                             << "2026-12-14T08:15:02.123+01:00,,,,,,,\n";
    QTest::newRow("all lamps") << "12345"
                               << "2026-12-14T08:15:02.123+01:00,,,,,,,12345\n";
}

// As many fields as the header: a spreadsheet reads the empty value and pins as empty cells.
void TestLogLine::noReading()
{
    QFETCH(QString, lit);
    QFETCH(QString, text);

    // The lamps are passed in even without a reading, since they can still be lit then; only the
    // value and the five pins stay empty.
    const QString made = QString::fromStdString(noReadingLine(at(3600), lampsFromDigits(lit)));
    QCOMPARE(made, text);
    QCOMPARE(made.count(u','), QString::fromStdString(logHeader()).count(u','));
}

QTEST_APPLESS_MAIN(TestLogLine)
#include "tst_log_line.moc"
