// The five input pins are named once, in the vocabulary; every record names and reads each pin
// alike: the log's header and lines, --help, the value change dump's wires and "Verlauf"'s rows
// and texts.
#include "export/vcd_writer.h"
#include "log/log_line.h"
#include "measuring/status_text.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/record_times.h"
#include "vocabulary/status_pins.h"

#include <QDateTime>
#include <QtTest>

namespace {

using namespace std::chrono_literals;

constexpr qint64 BeginMsecs = 1'765'702'800'000; // 2025-12-14 10:00 +01:00
const RecordTime Begin = atMsecs(BeginMsecs);

// The dump's short name of a pin's wire: after the value's eight bits.
char wireOf(std::size_t pin)
{
    return char('!' + 8 + pin);
}

} // namespace

class TestStatusPins : public QObject
{
    Q_OBJECT

private slots:
    void everyRecordNamesThePinAlike_data();
    void everyRecordNamesThePinAlike();
};

void TestStatusPins::everyRecordNamesThePinAlike_data()
{
    QTest::addColumn<int>("index");     // in the vocabulary's order
    QTest::addColumn<int>("highAlone"); // the status byte with this pin high, the others low
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("label");

    QTest::newRow("pin 10") << 0 << 0xc0 << "pin10_ack"
                            << "Pin 10 ACK";
    QTest::newRow("pin 11, high for a bit of 0") << 1 << 0x00 << "pin11_busy"
                                                 << "Pin 11 BUSY";
    QTest::newRow("pin 12") << 2 << 0xa0 << "pin12_paper_end"
                            << "Pin 12 PAPER END";
    QTest::newRow("pin 13") << 3 << 0x90 << "pin13_select"
                            << "Pin 13 SELECT";
    QTest::newRow("pin 15") << 4 << 0x88 << "pin15_error"
                            << "Pin 15 ERROR";
}

void TestStatusPins::everyRecordNamesThePinAlike()
{
    QFETCH(int, index);
    QFETCH(int, highAlone);
    QFETCH(QString, column);
    QFETCH(QString, label);

    // The log: the header names the column, a line of the byte has it alone at 1.
    const QString header = QString::fromStdString(logHeader());
    QCOMPARE(header.chopped(1).split(u',').at(2 + index), column);
    const QStringList line =
        QString::fromStdString(logLine(QDateTime::fromMSecsSinceEpoch(BeginMsecs), highAlone, {}))
            .chopped(1)
            .split(u',');
    for (std::size_t pin = 0; pin < StatusPins.size(); ++pin)
        QCOMPARE(line.at(2 + int(pin)), int(pin) == index ? "1" : "0");
    QVERIFY(parseCommandLine({"portlampen", "--help"}).text.contains("\n  " + header));

    ChangeStore store;
    store.startRun();
    store.record(Begin, ChangeStore::state(highAlone, {}));
    store.record(Begin + 1s, ChangeStore::state(highAlone, {}));

    // The dump: a wire named as the column, high alone from the start.
    std::string dump;
    QVERIFY(writeVcd(store, Begin, Begin + 1s, [&dump](std::string_view piece) {
        dump += piece;
        return true;
    }));
    const QString vcd = QString::fromStdString(dump);
    QVERIFY2(vcd.contains(QStringLiteral("$var wire 1 %1 %2 $end\n")
                              .arg(QChar(wireOf(std::size_t(index))), column)),
             qPrintable(vcd));
    const QString start = vcd.section(QStringLiteral("$dumpvars\n"), 1).section("$end", 0, 0);
    for (std::size_t pin = 0; pin < StatusPins.size(); ++pin) {
        const QString level =
            QStringLiteral("%1%2\n").arg(int(pin) == index ? '1' : '0').arg(QChar(wireOf(pin)));
        QVERIFY2(start.contains(level), qPrintable(start));
    }

    // "Verlauf": the row's label, and the texts of its state.
    const int row = DiagramRows::FirstPin + index;
    QCOMPARE(DiagramRows::label(row), label);
    QCOMPARE(StatusText::rowState(store, row, Begin + 500ms), label + " hoch");
    const QString signal = label.section(u' ', 2, -1);
    QVERIFY2(StatusText::state(store, Begin + 500ms).contains(signal + " hoch"),
             qPrintable(StatusText::state(store, Begin + 500ms)));
}

QTEST_GUILESS_MAIN(TestStatusPins)
#include "tst_status_pins.moc"
