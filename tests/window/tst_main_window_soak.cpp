// Long polling with edits in between: 100,000 ticks over a 1,000-row table must leave the heap
// as it was after warming up. A leak shows in the sanitizer run's leak check, growth here.
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "window/string_grid.h"

#include <QLabel>
#include <QtTest>

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define PORTLAMPEN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PORTLAMPEN_ASAN 1
#endif
#endif
#ifdef PORTLAMPEN_ASAN
// From the sanitizer runtime; GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int TableRows = 1000;
constexpr int Ticks = 100'000;
constexpr int WarmUpTicks = 10'000;
// Far above what a tick or an edit allocates, far below what leaking one of them would add.
constexpr qint64 AllowedGrowth = 256 * 1024;

// AddressSanitizer brings its own allocator, which mallinfo2 does not see.
qint64 heapInUse()
{
#ifdef PORTLAMPEN_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// Paints, and frees what was handed to deleteLater, as the event loop would between ticks.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray tableFile()
{
    QByteArray bytes;
    for (int n = 0; n < TableRows; ++n) {
        bytes += QByteArray::number(n * 7 % 301) + "\r\n";
        bytes += QByteArray::number(n * 13 % 100000) + "\r\n";
    }
    return bytes;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void ticksAndEditsDoNotGrowTheHeap();
};

void TestSoak::ticksAndEditsDoNotGrowTheHeap()
{
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), tableFile()));
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    QCOMPARE(table.gridRowCount(), TableRows + 2);

    qint64 afterWarmUp = 0;
    for (int tick = 1; tick <= Ticks; ++tick) {
        // One scripted value, read again and again; the list of reads is cleared, not grown.
        fixture.port.values.first() = tick * 37 % 256;
        fixture.port.portsRead.clear();
        form.Timer1Timer(controls(form).Timer1);

        const int row = tick / 100 % TableRows + 1;
        if (tick % 100 == 0) {
            table.setData(table.index(row - 1, tick / 100 % 2), QString::number(tick / 100 % 256));
            settle();
        }
        if (tick % 1000 == 0) {
            form.Button2Click(controls(form).Button2);
            table.setGridRowCount(table.gridRowCount() - 1);
        }
        if (tick % 2500 == 0) {
            // Typed through the grid: a cell editor opens, and closes when the cell changes.
            controls(form).sg->setCurrentIndex(table.index(row - 1, LampTable::LampColumn));
            QTest::keyClick(QApplication::focusWidget(), char('1' + tick / 2500 % 5));
            QVERIFY(controls(form).sg->cellEditor());
            controls(form).sg->setCurrentIndex(table.index(row % TableRows, LampTable::LampColumn));
            QVERIFY(!controls(form).sg->cellEditor());
            settle();
        }
        if (tick == WarmUpTicks) {
            settle();
            afterWarmUp = heapInUse();
        }
    }
    settle();
    const qint64 growth = heapInUse() - afterWarmUp;

    qInfo("heap after %d ticks: %lld bytes more than after %d", Ticks, growth, WarmUpTicks);
    QVERIFY2(growth < AllowedGrowth, qPrintable(QString::number(growth)));
    QCOMPARE(table.gridRowCount(), TableRows + 2);
    QCOMPARE(controls(form).Label1->text(), QString::number(Ticks * 37 % 256));
}

QTEST_MAIN(TestSoak)
#include "tst_main_window_soak.moc"
