// The key help of "Verlauf" on small and scaled screens: all of its window on the screen, its
// OK button in view, the list scrolling inside where it is taller than the screen.
#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "record/change_store.h"
#include "tests/support/child_on_screen.h"
#include "tests/support/record_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

#include <cstdio>

namespace {

// Left, top, width and height with single spaces between, so QRect(0, 0, 800, 600) becomes "0 0
// 800 600"; rectOf reads them back in the same order.
QString rectText(const QRect &rect)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QRect rectOf(const QByteArray &line)
{
    // Any other number of parts gives a null QRect, and QRect::contains is false for a null one,
    // so a malformed line fails the checks in fitsTheScreen.
    const QList<QByteArray> n = line.split(' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

QDialog *openHelp(HistoryWindow &window)
{
    QTest::keyClick(&window.diagram(), Qt::Key_F1);
    QDialog *help = nullptr;
    // The dialog is looked up anew on each round, as it may come into being only while events are
    // handled.
    if (!QTest::qWaitFor([&] {
            return (help = window.findChild<QDialog *>(QStringLiteral("Tasten"))) &&
                   help->isVisible();
        }))
        return nullptr;
    return QTest::qWaitForWindowExposed(help) ? help : nullptr;
}

struct Shown
{
    // Declared before the window, whose clock reads the store's end: members are destroyed in
    // reverse order, so the store outlives the window. That clock stands still, 100 ms past the
    // record's end.
    ChangeStore store = recordFromTable(QStringLiteral("0L 1000H 3000L 10000e"));
    HistoryWindow window{store, [this] { return store.end() + std::chrono::milliseconds(100); }};

    Shown()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
        window.activateWindow();
        window.setFocus();
    }
};

// The child's side: F1 on the screen it was given; prints the screen's available area, the
// help's frame, its OK button, and how far its list scrolls down and across.
int showAndPrint()
{
    Shown shown;
    QDialog *help = openHelp(shown.window);
    if (!help)
        return 1;
    // The event loop runs on for a moment, so that pending layout can finish before anything is
    // measured.
    QTest::qWait(100);
    const QPushButton *ok = help->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    const auto *text = help->findChild<QTextBrowser *>();
    // fitsTheScreen reads these five by index, so order and number must agree in both places.
    const QStringList lines{
        rectText(help->screen()->availableGeometry()),
        rectText(help->frameGeometry()),
        rectText(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())),
        QString::number(text->verticalScrollBar()->maximum()),
        QString::number(text->horizontalScrollBar()->maximum()),
    };
    std::printf("%s\n", qPrintable(lines.join(u'\n')));
    return 0;
}

} // namespace

class TestKeysHelp : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void TestKeysHelp::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("800x600") << QSize(800, 600) << "1" << true;
    QTest::newRow("800x600 scaled by 2") << QSize(800, 600) << "2" << true;
    QTest::newRow("1920x1080 scaled by 2") << QSize(1920, 1080) << "2" << true;
    // The one row where the whole list is expected to fit without scrolling.
    QTest::newRow("1920x1200") << QSize(1920, 1200) << "1" << false;
}

void TestKeysHelp::fitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(bool, scrolls);

    const std::optional<QByteArray> output =
        childOnScreen(screen, scale, QStringLiteral("PORTLAMPEN_PRINT_HELP"));
    QVERIFY(output);
    // trimmed() drops the line feed that the child prints last; with it, split would give a sixth,
    // empty part.
    const QList<QByteArray> lines = output->trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    const QRect available = rectOf(lines[0]);
    const QRect frame = rectOf(lines[1]);
    const QRect ok = rectOf(lines[2]);
    qInfo("screen %s: help %s, OK %s, scrolls by %s", lines[0].constData(), lines[1].constData(),
          lines[2].constData(), lines[3].constData());
    QVERIFY2(available.contains(frame), lines[1].constData());
    QVERIFY2(frame.contains(ok), lines[2].constData());
    // The maximum is 0 when the whole text fits in the view, and above 0 when some of it has to be
    // scrolled to.
    QCOMPARE(lines[3].toInt() > 0, scrolls);
    // Its lines are read down, never across.
    QCOMPARE(lines[4].toInt(), 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // This program is both parent and child: with the variable set it prints and ends before the
    // tests, so the child starts no further one.
    if (qEnvironmentVariableIsSet("PORTLAMPEN_PRINT_HELP"))
        return showAndPrint();
    TestKeysHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keys_help.moc"
