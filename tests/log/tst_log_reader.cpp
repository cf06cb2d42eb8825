#include "log/log_line.h"
#include "log/log_reader.h"
#include "tests/support/lamp_digits.h"
#include "tests/support/record_times.h"
#include "vocabulary/status_pins.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

namespace {

const std::string Header = logHeader();

qint64 msecs(const char *isoTime)
{
    return QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

struct ReadResult
{
    LogReader::Header header;
    std::vector<LogRecord> records;
    std::int64_t skipped;
    std::int64_t firstSkipped;
};

// Feeds text in pieces of the given sizes (the rest in one), then ends the file.
ReadResult readPieces(const std::string &text, std::vector<std::size_t> pieces)
{
    LogReader reader;
    std::vector<LogRecord> records;
    std::string_view rest = text;
    for (const std::size_t size : pieces) {
        const std::size_t taken = std::min(size, rest.size());
        reader.read(rest.substr(0, taken), records);
        rest.remove_prefix(taken);
    }
    reader.read(rest, records);
    reader.finish(records);
    return {reader.header(), records, reader.skippedLines(), reader.firstSkippedLine()};
}

} // namespace

Q_DECLARE_METATYPE(LogReader::Header)
Q_DECLARE_METATYPE(LogColumns)
Q_DECLARE_METATYPE(LogTimes)

class TestLogReader : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void bothFormsOfTheTime_data();
    void bothFormsOfTheTime();
    void microsecondsRoundTrip_data();
    void microsecondsRoundTrip();
    void roundTrip_data();
    void roundTrip();
    void pinTableNamesTheColumns();
    void file_data();
    void file();
    void lineWaitsForItsEnd();
    void readsTheColumnOfTheInterrupts_data();
    void readsTheColumnOfTheInterrupts();
};

void TestLogReader::line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("value"); // -1: no reading
    QTest::addColumn<QString>("lit");

    const char *const time = "2026-12-14T08:15:02.123+01:00";
    const qint64 ms = msecs(time);
    QTest::newRow("as written") << "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2" << true << ms << 9
                                << "2";
    QTest::newRow("no lamps") << "2026-12-14T08:15:02.123+01:00,0,0,1,0,0,0," << true << ms << 0
                              << "";
    QTest::newRow("all lamps, 255")
        << "2026-12-14T08:15:02.123+01:00,255,1,0,1,1,1,12345" << true << ms << 255 << "12345";
    QTest::newRow("CR from an editor")
        << "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2\r" << true << ms << 9 << "2";
    QTest::newRow("west of UTC") << "2026-12-14T02:45:02.123-04:30,9,0,1,0,0,1,2" << true << ms << 9
                                 << "2";
    QTest::newRow("UTC") << "2026-12-14T07:15:02.123+00:00,9,0,1,0,0,1,2" << true << ms << 9 << "2";
    QTest::newRow("over midnight by offset")
        << "2026-12-15T06:15:02.123+23:00,9,0,1,0,0,1,2" << false << 0ll << 0 << "";
    QTest::newRow("leap day") << "2028-02-29T00:00:00.000+00:00,9,0,1,0,0,1," << true
                              << msecs("2028-02-29T00:00:00.000Z") << 9 << "";
    QTest::newRow("leap day of 2000") << "2000-02-29T23:59:59.999+00:00,9,0,1,0,0,1," << true
                                      << msecs("2000-02-29T23:59:59.999Z") << 9 << "";
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.999+00:00,9,0,1,0,0,1," << true
                                 << qint64(-1) << 9 << "";
    QTest::newRow("no reading, lamp 5")
        << "2026-12-14T08:15:02.123+01:00,,,,,,,5" << true << ms << -1 << "5";
    QTest::newRow("no reading, no lamp")
        << "2026-12-14T08:15:02.123+01:00,,,,,,," << true << ms << -1 << "";
    QTest::newRow("no reading, CR")
        << "2026-12-14T08:15:02.123+01:00,,,,,,,13\r" << true << ms << -1 << "13";

    const auto bad = [](const char *name, const char *line) {
        QTest::newRow(name) << line << false << 0ll << 0 << "";
    };
    bad("empty", "");
    bad("torn in the time", "2026-12-14T08:1");
    bad("torn in the pins", "2026-12-14T08:15:02.123+01:00,9,0,1,0");
    bad("torn after the value", "2026-12-14T08:15:02.123+01:00,9");
    bad("pins edited", "2026-12-14T08:15:02.123+01:00,9,1,1,0,0,1,2");
    bad("value edited, pins not", "2026-12-14T08:15:02.123+01:00,16,0,1,0,0,1,2");
    bad("pin 2", "2026-12-14T08:15:02.123+01:00,9,0,2,0,0,1,2");
    bad("value 256", "2026-12-14T08:15:02.123+01:00,256,0,0,0,0,0,");
    bad("value negative", "2026-12-14T08:15:02.123+01:00,-1,0,1,0,0,0,");
    bad("value leading zero", "2026-12-14T08:15:02.123+01:00,09,0,1,0,0,1,2");
    bad("value with blank", "2026-12-14T08:15:02.123+01:00, 9,0,1,0,0,1,2");
    bad("value in hex", "2026-12-14T08:15:02.123+01:00,0x9,0,1,0,0,1,2");
    bad("lamps out of order", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,21");
    bad("lamp twice", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,22");
    bad("lamp 6", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,6");
    bad("lamp 0", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,0");
    bad("one field too many", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2,");
    bad("quoted", "\"2026-12-14T08:15:02.123+01:00\",9,0,1,0,0,1,2");
    bad("Z for the offset", "2026-12-14T07:15:02.123Z,9,0,1,0,0,1,2");
    bad("no milliseconds", "2026-12-14T08:15:02+01:00,9,0,1,0,0,1,2");
    bad("space for T", "2026-12-14 08:15:02.123+01:00,9,0,1,0,0,1,2");
    bad("30 February", "2026-02-30T08:15:02.123+01:00,9,0,1,0,0,1,2");
    bad("29 February 2027", "2027-02-29T08:15:02.123+01:00,9,0,1,0,0,1,2");
    bad("29 February 1900", "1900-02-29T08:15:02.123+01:00,9,0,1,0,0,1,2");
    bad("month 13", "2026-13-14T08:15:02.123+01:00,9,0,1,0,0,1,2");
    bad("hour 24", "2026-12-14T24:00:00.000+01:00,9,0,1,0,0,1,2");
    bad("second 60", "2026-12-14T08:15:60.000+01:00,9,0,1,0,0,1,2");
    bad("offset minutes 60", "2026-12-14T08:15:02.123+01:60,9,0,1,0,0,1,2");
    bad("the header", Header.substr(0, Header.size() - 1).c_str());
    bad("no reading, a pin left", "2026-12-14T08:15:02.123+01:00,,0,,,,,5");
    bad("no reading, a column short", "2026-12-14T08:15:02.123+01:00,,,,,,5");
    bad("no reading, a column more", "2026-12-14T08:15:02.123+01:00,,,,,,,,5");
    bad("no value, pins given", "2026-12-14T08:15:02.123+01:00,,0,1,0,0,1,");
    bad("no reading, lamps out of order", "2026-12-14T08:15:02.123+01:00,,,,,,,31");
    bad("no reading, torn", "2026-12-14T08:15:02.123+01:00,,,,");
}

void TestLogReader::line()
{
    QFETCH(QString, line);
    QFETCH(bool, readable);

    const std::optional<LogRecord> record = parseLogLine(line.toStdString());
    QCOMPARE(record.has_value(), readable);
    if (!readable)
        return;
    QFETCH(qint64, time);
    QFETCH(int, value);
    QFETCH(QString, lit);
    QCOMPARE(record->time, atMsecs(time));
    QCOMPARE(record->value ? int(*record->value) : -1, value);
    QCOMPARE(record->lit, lampsFromDigits(lit));
}

void TestLogReader::bothFormsOfTheTime_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LogColumns>("columns");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("usecs"); // since the epoch
    QTest::addColumn<LogTimes>("digits");

    const qint64 ms = msecs("2026-12-14T08:15:02.123+01:00");
    const auto good = [](const char *name, const char *line, LogColumns columns, qint64 usecs,
                         LogTimes digits) {
        QTest::newRow(name) << line << columns << true << usecs << digits;
    };
    const LogColumns plain = LogColumns::Plain;
    const LogTimes msec = LogTimes::Milliseconds;
    const LogTimes usec = LogTimes::Microseconds;
    good("milliseconds", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2", plain, ms * 1000, msec);
    good("microseconds", "2026-12-14T08:15:02.123456+01:00,9,0,1,0,0,1,2", plain, ms * 1000 + 456,
         usec);
    good("microseconds of a whole millisecond", "2026-12-14T08:15:02.123000+01:00,9,0,1,0,0,1,2",
         plain, ms * 1000, usec);
    good("microseconds, no reading", "2026-12-14T08:15:02.123456+01:00,,,,,,,5", plain,
         ms * 1000 + 456, usec);
    good("microseconds, CR", "2026-12-14T08:15:02.123456+01:00,9,0,1,0,0,1,2\r", plain,
         ms * 1000 + 456, usec);
    good("microseconds west of UTC", "2026-12-14T02:45:02.123999-04:30,9,0,1,0,0,1,2", plain,
         ms * 1000 + 999, usec);
    good("microseconds before 1970", "1969-12-31T23:59:59.999999+00:00,9,0,1,0,0,1,", plain, -1,
         usec);
    good("microseconds with the interrupts", "2026-12-14T08:15:02.000001+01:00,9,0,1,0,0,1,2,3",
         LogColumns::AckInterrupts, (ms - 123) * 1000 + 1, usec);
    good("milliseconds with the interrupts", "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2,3",
         LogColumns::AckInterrupts, ms * 1000, msec);

    const auto bad = [](const char *name, const char *line) {
        QTest::newRow(name) << line << LogColumns::Plain << false << 0ll << LogTimes{};
    };
    bad("four decimals", "2026-12-14T08:15:02.1234+01:00,9,0,1,0,0,1,2");
    bad("five decimals", "2026-12-14T08:15:02.12345+01:00,9,0,1,0,0,1,2");
    bad("seven decimals", "2026-12-14T08:15:02.1234567+01:00,9,0,1,0,0,1,2");
    bad("a letter among the microseconds", "2026-12-14T08:15:02.123a56+01:00,9,0,1,0,0,1,2");
    bad("microseconds, Z for the offset", "2026-12-14T07:15:02.123456Z,9,0,1,0,0,1,2");
    bad("microseconds, torn", "2026-12-14T08:15:02.123456+01:00,,,,");
    bad("microseconds, torn in the time", "2026-12-14T08:15:02.123456+01:0");
    bad("microseconds, pins edited", "2026-12-14T08:15:02.123456+01:00,9,1,1,0,0,1,2");
    bad("microseconds, second 60", "2026-12-14T08:15:60.000000+01:00,9,0,1,0,0,1,2");
}

// A log's times have three decimals, or six in a log of --ack-interrupt: each line is read in
// its own form, and says which it had.
void TestLogReader::bothFormsOfTheTime()
{
    QFETCH(QString, line);
    QFETCH(LogColumns, columns);
    QFETCH(bool, readable);

    const std::optional<LogRecord> record = parseLogLine(line.toStdString(), columns);
    QCOMPARE(record.has_value(), readable);
    if (!readable)
        return;
    QFETCH(qint64, usecs);
    QFETCH(LogTimes, digits);
    QCOMPARE(record->time, RecordTime(std::chrono::microseconds(usecs)));
    QCOMPARE(record->digits, digits);
}

void TestLogReader::microsecondsRoundTrip_data()
{
    QTest::addColumn<qint64>("usecs"); // since the epoch
    QTest::addColumn<int>("offsetSeconds");

    const qint64 ms = msecs("2026-12-14T08:15:02.123+01:00");
    QTest::newRow("Berlin") << ms * 1000 + 456 << 3600;
    QTest::newRow("a whole millisecond") << ms * 1000 << 3600;
    QTest::newRow("a microsecond before a millisecond") << ms * 1000 - 1 << 0;
    QTest::newRow("west, half hour") << ms * 1000 + 7 << -(4 * 3600 + 1800);
    QTest::newRow("before 1970") << qint64(-1) << 0;
    QTest::newRow("midnight") << qint64(0) << 0;
}

// Written to the microsecond, read back as it was, line by line and with the reader.
void TestLogReader::microsecondsRoundTrip()
{
    QFETCH(qint64, usecs);
    QFETCH(int, offsetSeconds);

    const RecordTime time{std::chrono::microseconds(usecs)};
    const LogTime logTime{time, offsetSeconds, LogTimes::Microseconds};
    std::string text;
    appendLogLine(text, logTime, 9, LampSet(2));
    appendNoReadingLine(text, logTime, LampSet(5));
    QCOMPARE(text.find(','), std::size_t(32));
    const LogRecord reading{time, std::uint8_t(9),       LampSet(2), offsetSeconds,
                            0,    LogTimes::Microseconds};
    const LogRecord noReading{time, std::nullopt,          LampSet(5), offsetSeconds,
                              0,    LogTimes::Microseconds};
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(Header + text, records);
    reader.finish(records);
    QCOMPARE(reader.skippedLines(), 0);
    QCOMPARE(records, (std::vector<LogRecord>{reading, noReading}));
}

void TestLogReader::roundTrip_data()
{
    QTest::addColumn<QDateTime>("time");

    const QTimeZone berlin("Europe/Berlin");
    QTest::newRow("east, half hour")
        << QDateTime(QDate(2026, 12, 14), QTime(8, 15, 2, 123), Qt::OffsetFromUTC, 5 * 3600 + 1800);
    QTest::newRow("west") << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, -36000);
    QTest::newRow("UTC") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    QTest::newRow("summer time's last hour")
        << QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toTimeZone(berlin);
    QTest::newRow("winter time's first hour")
        << QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC).toTimeZone(berlin);
}

void TestLogReader::roundTrip()
{
    QFETCH(QDateTime, time);

    for (int value = 0; value < 256; ++value) {
        for (unsigned long lit = 0; lit < 32; ++lit) {
            const std::string line = logLine(time, value, LampSet(lit));
            QVERIFY(line.ends_with('\n'));
            const std::optional<LogRecord> record =
                parseLogLine(std::string_view(line).substr(0, line.size() - 1));
            QVERIFY2(record, line.c_str());
            QCOMPARE(*record, (LogRecord{atMsecs(time.toMSecsSinceEpoch()), std::uint8_t(value),
                                         LampSet(lit), time.offsetFromUtc()}));
        }
    }
    for (unsigned long lit = 0; lit < 32; ++lit) {
        const std::string line = noReadingLine(time, LampSet(lit));
        const std::optional<LogRecord> record =
            parseLogLine(std::string_view(line).substr(0, line.size() - 1));
        QVERIFY2(record, line.c_str());
        QCOMPARE(*record, (LogRecord{atMsecs(time.toMSecsSinceEpoch()), std::nullopt, LampSet(lit),
                                     time.offsetFromUtc()}));
    }
}

void TestLogReader::pinTableNamesTheColumns()
{
    QString columns = QStringLiteral("time,value");
    for (const StatusPin &pin : StatusPins) {
        columns += QStringLiteral(",pin%1_%2")
                       .arg(pin.pin)
                       .arg(QString::fromLatin1(pin.signal).toLower().replace(u' ', u'_'));
    }
    QCOMPARE(QString::fromStdString(Header), columns + QStringLiteral(",lamps\n"));
}

void TestLogReader::file_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<LogReader::Header>("header");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("firstSkipped");

    const QByteArray header = QByteArray::fromStdString(Header);
    const QByteArray one = "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,2\n";
    const QByteArray two = "2026-12-14T08:15:02.223+01:00,8,0,1,0,0,1,\n";
    const qint64 oneTime = msecs("2026-12-14T08:15:02.123+01:00");
    const qint64 twoTime = oneTime + 100;
    using Times = QList<qint64>;

    QTest::newRow("empty") << QByteArray() << LogReader::Header::Awaited << Times{} << 0 << 0;
    QTest::newRow("header only") << header << LogReader::Header::Found << Times{} << 0 << 0;
    // Saved by an editor or a spreadsheet without the last line end.
    QTest::newRow("header without its LF")
        << header.chopped(1) << LogReader::Header::Found << Times{} << 0 << 0;
    QTest::newRow("last line without its LF")
        << header + one + two.chopped(1) << LogReader::Header::Found << Times{oneTime, twoTime} << 0
        << 0;
    QTest::newRow("cut inside the header")
        << header.left(20) << LogReader::Header::Foreign << Times{} << 0 << 0;
    // A spreadsheet's "save as CSV".
    QTest::newRow("byte order mark, CR LF")
        << QByteArray("\xEF\xBB\xBF" + header + one + two).replace("\n", "\r\n")
        << LogReader::Header::Found << Times{oneTime, twoTime} << 0 << 0;
    QTest::newRow("byte order mark on a header without its LF")
        << "\xEF\xBB\xBF" + header.chopped(1) << LogReader::Header::Found << Times{} << 0 << 0;
    QTest::newRow("byte order mark before another first line")
        << "\xEF\xBB\xBFtime,value\n" + one << LogReader::Header::Foreign << Times{} << 0 << 0;
    QTest::newRow("byte order mark alone")
        << QByteArray("\xEF\xBB\xBF") << LogReader::Header::Foreign << Times{} << 0 << 0;
    QTest::newRow("byte order mark after the first line")
        << header + "\xEF\xBB\xBF" + one << LogReader::Header::Found << Times{} << 1 << 2;
    QTest::newRow("two lines") << header + one + two << LogReader::Header::Found
                               << Times{oneTime, twoTime} << 0 << 0;
    QTest::newRow("CR LF throughout")
        << QByteArray(header + one + two).replace("\n", "\r\n") << LogReader::Header::Found
        << Times{oneTime, twoTime} << 0 << 0;
    QTest::newRow("torn last line")
        << header + one + two.left(20) << LogReader::Header::Found << Times{oneTime} << 1 << 3;
    QTest::newRow("torn line, then a new run's lines")
        << header + one.left(20) + one + two << LogReader::Header::Found << Times{twoTime} << 1
        << 2;
    QTest::newRow("hand-edited lines")
        << header + one + "x\n" + two + "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,21\n"
        << LogReader::Header::Found << Times{oneTime, twoTime} << 2 << 3;
    QTest::newRow("blank line") << header + "\n" + one << LogReader::Header::Found << Times{oneTime}
                                << 1 << 2;
    QTest::newRow("overlong line") << header + QByteArray(100000, 'x') + "\n" + one
                                   << LogReader::Header::Found << Times{oneTime} << 1 << 2;
    QTest::newRow("clock set back, in file order")
        << header + two + one << LogReader::Header::Found << Times{twoTime, oneTime} << 0 << 0;
    QTest::newRow("summer time ends")
        << header + "2026-10-25T02:59:00.000+02:00,0,0,1,0,0,0,\n" +
               "2026-10-25T02:01:00.000+01:00,1,0,1,0,0,0,\n"
        << LogReader::Header::Found
        << Times{msecs("2026-10-25T00:59:00Z"), msecs("2026-10-25T01:01:00Z")} << 0 << 0;
    QTest::newRow("other header") << "time,value,lamps\n" + one << LogReader::Header::Foreign
                                  << Times{} << 0 << 0;
    QTest::newRow("werte.dat") << QByteArray("\x01\x00\x00\x00", 4) + QByteArray(8000, '\0')
                               << LogReader::Header::Foreign << Times{} << 0 << 0;
    QTest::newRow("no LF in sight")
        << QByteArray(100000, 't') << LogReader::Header::Foreign << Times{} << 0 << 0;
    QTest::newRow("header twice") << header + one + header << LogReader::Header::Found
                                  << Times{oneTime} << 1 << 3;
    QTest::newRow("no-reading line between readings")
        << header + one + "2026-12-14T08:15:02.173+01:00,,,,,,,5\n" + two
        << LogReader::Header::Found << Times{oneTime, oneTime + 50, twoTime} << 0 << 0;
}

// Any cut into pieces reads as the whole: a growing file is read where its writer happens to
// have got to.
void TestLogReader::file()
{
    QFETCH(QByteArray, text);
    QFETCH(LogReader::Header, header);
    QFETCH(QList<qint64>, times);
    QFETCH(int, skipped);
    QFETCH(int, firstSkipped);

    const std::string bytes = text.toStdString();
    std::vector<std::vector<std::size_t>> cuts = {{}, std::vector<std::size_t>(bytes.size(), 1)};
    for (std::size_t cut = 1; cut < std::min<std::size_t>(bytes.size(), 300); ++cut)
        cuts.push_back({cut});
    for (const std::vector<std::size_t> &pieces : cuts) {
        const ReadResult result = readPieces(bytes, pieces);
        const QByteArray where = "pieces: " + QByteArray::number(qsizetype(pieces.size())) +
                                 ", first " +
                                 QByteArray::number(qsizetype(pieces.empty() ? 0 : pieces[0]));
        QVERIFY2(result.header == header, where);
        QList<qint64> read;
        for (const LogRecord &record : result.records)
            read << msecsOf(record.time);
        QVERIFY2(read == times, where);
        QVERIFY2(result.skipped == skipped, where);
        QVERIFY2(result.firstSkipped == firstSkipped, where);
    }
}

void TestLogReader::readsTheColumnOfTheInterrupts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<LogColumns>("columns");
    QTest::addColumn<QList<qint64>>("counts"); // of each line read
    QTest::addColumn<int>("skipped");

    const QByteArray plain = QByteArray::fromStdString(logHeader());
    const QByteArray withThem = QByteArray::fromStdString(logHeader(LogColumns::AckInterrupts));
    const QByteArray time = "2026-12-14T08:15:02.123+01:00,";
    const QByteArray reading = time + "88,1,1,0,1,1,2";
    const QByteArray none = time + ",,,,,,5";
    using Counts = QList<qint64>;

    QTest::newRow("a log of --ack-interrupt")
        << withThem + reading + ",0\n" + reading + ",1\n" + reading + ",3\n"
        << LogColumns::AckInterrupts << Counts{0, 1, 3} << 0;
    QTest::newRow("a wake-up whose read gave nothing")
        << withThem + none + ",2\n"
        << LogColumns::AckInterrupts << Counts{2} << 0;
    QTest::newRow("the largest count") << withThem + reading + ",4294967295\n"
                                       << LogColumns::AckInterrupts << Counts{4294967295} << 0;
    // Not as the program writes a count, or a line of the other columns: skipped, never a guess.
    QTest::newRow("counts that are none")
        << withThem + reading + ",01\n" + reading + ",-1\n" + reading + ",\n" + reading +
               ",4294967296\n" + reading + ",2x\n" + reading + ",1\n"
        << LogColumns::AckInterrupts << Counts{1} << 5;
    QTest::newRow("a line without the column in a log with it")
        << withThem + reading + "\n" + none + "\n"
        << LogColumns::AckInterrupts << Counts{} << 2;
    QTest::newRow("a line with it in a log without it") << plain + reading + ",1\n" + reading + "\n"
                                                        << LogColumns::Plain << Counts{0} << 1;
    QTest::newRow("CR LF") << QByteArray(withThem + reading + ",7\n").replace("\n", "\r\n")
                           << LogColumns::AckInterrupts << Counts{7} << 0;
}

// Any cut into pieces reads as the whole, the header telling the columns.
void TestLogReader::readsTheColumnOfTheInterrupts()
{
    QFETCH(QByteArray, text);
    QFETCH(LogColumns, columns);
    QFETCH(QList<qint64>, counts);
    QFETCH(int, skipped);

    const std::string bytes = text.toStdString();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        LogReader reader;
        std::vector<LogRecord> records;
        reader.read(std::string_view(bytes).substr(0, cut), records);
        reader.read(std::string_view(bytes).substr(cut), records);
        reader.finish(records);
        QCOMPARE(reader.header(), LogReader::Header::Found);
        QCOMPARE(reader.columns(), columns);
        QList<qint64> read;
        for (const LogRecord &record : records) {
            QCOMPARE(record.time, atMsecs(msecs("2026-12-14T08:15:02.123+01:00")));
            read << qint64(record.ackInterrupts);
        }
        QCOMPARE(read, counts);
        QCOMPARE(int(reader.skippedLines()), skipped);
    }
}

void TestLogReader::lineWaitsForItsEnd()
{
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(Header + "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1", records);
    QCOMPARE(reader.header(), LogReader::Header::Found);
    QVERIFY(records.empty());
    QCOMPARE(reader.skippedLines(), 0);

    reader.read(",2\n2026-12-14T08:15:02", records);
    QCOMPARE(records.size(), 1u);
    QCOMPARE(records[0].lit, lampsFromDigits("2"));

    // Torn: it does not read as a line.
    reader.finish(records);
    QCOMPARE(records.size(), 1u);
    QCOMPARE(reader.skippedLines(), 1);
    QCOMPARE(reader.firstSkippedLine(), 3);

    // A writer that comes back ends the torn line with an LF first: no empty line is read.
    reader.read("\n2026-12-14T08:15:02.323+01:00,9,0,1,0,0,1,\n", records);
    QCOMPARE(records.size(), 2u);
    QCOMPARE(reader.skippedLines(), 1);
}

QTEST_APPLESS_MAIN(TestLogReader)
#include "tst_log_reader.moc"
