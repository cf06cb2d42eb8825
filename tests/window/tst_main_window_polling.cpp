#include "platform/port/port_reader_thread.h"
#include "tests/support/blocking_port_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/lamp_digits.h"
#include "tests/support/window_fixture.h"
#include "window/lamp.h"
#include "window/show_message.h"
#include "window/string_grid.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestPolling : public QObject
{
    Q_OBJECT

private slots:
    void tickShowsFirstReadAndLightsBySecond();
    void firstRowOfANotepadFileLightsItsLamps_data();
    void firstRowOfANotepadFileLightsItsLamps();
    void lesenStartsAndStopsPolling();
    void editsCountFromTheNextTick();
    void hiddenTableStillLightsLamps();
    void ticksGoOnBehindAMessageBox();
    void aHungReadKeepsTheWindowGoing();
};

void TestPolling::tickShowsFirstReadAndLightsBySecond()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"7", "1"}, {"120", "35"}, {"", ""}});
    fixture.port.values = {7, 120, 120, 120, 0};

    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(fixture.port.portsRead, QList<int>({889, 889}));
    QCOMPARE(controls(form).Label1->text(), "7");
    QCOMPARE(litLamps(form), "35");

    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "120");
    QCOMPARE(controls(form).Label1->width(), controls(form).Label1->sizeHint().width());
    QCOMPARE(litLamps(form), "35");

    // No row matches 0: every lamp goes off.
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(litLamps(form), "");
}

void TestPolling::firstRowOfANotepadFileLightsItsLamps_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray mark("\xEF\xBB\xBF");
    QTest::newRow("byte-order mark, CR LF") << mark + "5\r\n12\r\n" << mark + "5\r\n12\r\n\r\n\r\n";
    QTest::newRow("byte-order mark, LF") << mark + "5\n12\n7\n3\n"
                                         << mark + "5\r\n12\r\n7\r\n3\r\n\r\n\r\n";
    QTest::newRow("as the program saved it") << mark + "5\r\n12\r\n\r\n\r\n"
                                             << mark + "5\r\n12\r\n\r\n\r\n";
}

// Windows Notepad starts werte.dat with a byte-order mark: the first row shows and matches the
// digits after it, and the close writes the mark back.
void TestPolling::firstRowOfANotepadFileLightsItsLamps()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), file));
    TForm1 &form = fixture.show();
    QCOMPARE(form.lampTable().index(0, LampTable::ValueColumn).data().toString(), "5");
    QSignalSpy ticks(&form, &TForm1::ticked);
    fixture.port.values = {5};

    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(litLamps(form), "12");
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(digitsOf(ticks.at(0).at(1).value<LampSet>()), "12");

    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), saved);
}

void TestPolling::lesenStartsAndStopsPolling()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setCell(LampTable::ValueColumn, 1, "200");
    form.lampTable().setCell(LampTable::LampColumn, 1, "24");
    fixture.port.values = {200};

    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    QVERIFY(controls(form).Timer1->isActive());
    QCOMPARE(controls(form).Timer1->interval(), 100);
    QCOMPARE(controls(form).Label1->text(), "Label1"); // the first tick comes one interval later
    QTRY_COMPARE(controls(form).Label1->text(), "200");
    QCOMPARE(litLamps(form), "24");

    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    QVERIFY(!controls(form).Timer1->isActive());
    const qsizetype reads = fixture.port.portsRead.size();
    fixture.port.values = {9};
    QTest::qWait(250);
    QCOMPARE(fixture.port.portsRead.size(), reads);
    QCOMPARE(controls(form).Label1->text(), "200");
    QCOMPARE(litLamps(form), "24");
}

void TestPolling::editsCountFromTheNextTick()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setCell(LampTable::LampColumn, 1, "5");
    controls(form).sg->setCurrentIndex(form.lampTable().index(0, LampTable::ValueColumn));

    // Typing 120 into the value cell while the port reads 1, then 12, then 120.
    const QList<QPair<char, int>> steps{{'1', 1}, {'2', 12}, {'0', 120}};
    for (const auto &[key, value] : steps) {
        fixture.port.values = {std::uint8_t(value)};
        form.Timer1Timer(controls(form).Timer1);
        QCOMPARE(litLamps(form), "");
        QTest::keyClick(QApplication::focusWidget(), key);
        form.Timer1Timer(controls(form).Timer1);
        QCOMPARE(litLamps(form), "5");
    }

    QTest::mouseClick(controls(form).Button2, Qt::LeftButton);
    const int added = form.lampTable().gridRowCount() - 1;
    form.lampTable().setCell(LampTable::ValueColumn, added, "120");
    form.lampTable().setCell(LampTable::LampColumn, added, "1");
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(litLamps(form), "15");
}

void TestPolling::hiddenTableStillLightsLamps()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"3", "12"}});
    QTest::mouseClick(controls(form).CheckBox1, Qt::LeftButton);
    QTest::mouseClick(controls(form).CheckBox1, Qt::LeftButton);
    QVERIFY(!controls(form).sg->isVisible());

    fixture.port.values = {3};
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(litLamps(form), "12");
}

void TestPolling::ticksGoOnBehindAMessageBox()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    qsizetype readsWhileOpen = 0;
    fixture.boxes.whileOpen = [&] {
        const qsizetype before = fixture.port.portsRead.size();
        QTRY_VERIFY(fixture.port.portsRead.size() >= before + 4);
        readsWhileOpen = fixture.port.portsRead.size() - before;
    };
    ShowMessage(QStringLiteral("Fehler beim Schreiben der Datei"));
    QVERIFY(readsWhileOpen >= 4);
}

void TestPolling::aHungReadKeepsTheWindowGoing()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(200);
    // Long enough that a read which is answered always is, however busy the machine; a read
    // that hangs costs the window this once.
    PortReaderThread reader([gate] { return std::make_unique<BlockingPortReader>(gate); }, 1s);
    WindowFixture fixture;
    fixture.reader = &reader;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"200", "24"}});
    QSignalSpy ticks(&form, &TForm1::ticked);
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    QTRY_COMPARE(litLamps(form), "24");

    // A read hangs: the ticks go on at their pace, each showing 255 at once, and handing on
    // no reading.
    PaintCounter labelPaints;
    controls(form).Label1->installEventFilter(&labelPaints);
    gate->setShut(true);
    QTRY_VERIFY(gate->holdsARead());
    QTRY_COMPARE(controls(form).Label1->text(), "255");
    const int readsBegun = gate->readsBegun();
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 4);
    for (const QList<QVariant> &tick : ticks)
        QVERIFY(!*static_cast<const PortReading *>(tick.at(0).constData()));
    QCOMPARE(gate->readsBegun(), readsBegun);
    QCOMPARE(litLamps(form), "");
    QVERIFY(labelPaints.paints > 0);
    const int rows = form.lampTable().gridRowCount();
    QTest::mouseClick(controls(form).Button2, Qt::LeftButton);
    QCOMPARE(form.lampTable().gridRowCount(), rows + 1);

    // It comes back: once the hung read has returned, the next tick shows the value again.
    gate->setShut(false);
    QTRY_COMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
    ticks.clear();
    QTRY_VERIFY(!ticks.isEmpty());
    QCOMPARE(*static_cast<const PortReading *>(ticks.first().at(0).constData()), PortReading(200));
    QCOMPARE(controls(form).Label1->text(), "200");
    QCOMPARE(litLamps(form), "24");

    // Closing while a read hangs saves the table.
    gate->setShut(true);
    QTRY_COMPARE(controls(form).Label1->text(), "255");
    QVERIFY(form.close());
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("200\r\n24\r\n\r\n\r\n"));
    gate->setShut(false);
}

QTEST_MAIN(TestPolling)
#include "tst_main_window_polling.moc"
