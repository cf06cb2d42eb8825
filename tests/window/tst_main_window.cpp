#include "display/portlampen_application.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "window/lamp.h"
#include "window/show_message.h"
#include "window/string_grid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void controlsStartWhereDesigned_data();
    void controlsStartWhereDesigned();
    void startsIdle();
    void tabWalksTheControls();
    void gridTakesTheClientHeight_data();
    void gridTakesTheClientHeight();
    void smallWindowScrolls();
};

void TestMainWindow::controlsStartWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("sg") << "sg" << QRect(24, 0, 137, 345);
    QTest::newRow("lesen") << "lesen" << QRect(200, 208, 97, 17);
    QTest::newRow("Button2") << "Button2" << QRect(264, 128, 75, 25);
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(176, 16, 97, 17);
    for (int n = 1; n <= 5; ++n)
        QTest::addRow("s%d", n) << QString("s%1").arg(n) << QRect(200 + 64 * (n - 1), 72, 50, 50);
}

void TestMainWindow::controlsStartWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
}

void TestMainWindow::startsIdle()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    QCOMPARE(Form1, &form);
    QCOMPARE(form.windowTitle(), "Form1");
    QCOMPARE(form.viewport()->size(), QSize(536, 345));
    QCOMPARE(controls(form).Label1->text(), "Label1");
    QCOMPARE(controls(form).Label1->pos(), QPoint(168, 56));
    QCOMPARE(controls(form).lesen->text(), "lesen");
    QCOMPARE(controls(form).Button2->text(), "+");
    QCOMPARE(controls(form).CheckBox1->text(), "Werte an");
    QVERIFY(!controls(form).lesen->isChecked());
    QVERIFY(!controls(form).CheckBox1->isChecked());
    QVERIFY(controls(form).sg->isVisible());
    QVERIFY(controls(form).Button2->isVisible());
    QVERIFY(!controls(form).Timer1->isActive());
    QCOMPARE(controls(form).Timer1->interval(), 100);
    QCOMPARE(litLamps(form), "");
    QCOMPARE(form.lampTable().gridRowCount(), 100);
    QCOMPARE(controls(form).sg->currentIndex(), form.lampTable().index(0, 0));
    QCOMPARE(QApplication::focusWidget(), controls(form).sg);
    QVERIFY(controls(form).sg->horizontalHeader()->isVisible());
    QCOMPARE(controls(form).sg->horizontalHeader()->height(), 20);
    QCOMPARE(controls(form).sg->columnWidth(1), 50);
    QCOMPARE(controls(form).sg->rowHeight(0), 20);
    QCOMPARE(controls(form).sg->font().pixelSize(), 11);
}

void TestMainWindow::tabWalksTheControls()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    const QList<QWidget *> order{controls(form).lesen, controls(form).Button2,
                                 controls(form).CheckBox1, controls(form).sg};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget *> reverse{controls(form).CheckBox1, controls(form).Button2,
                                   controls(form).lesen, controls(form).sg};
    for (QWidget *previous : reverse) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
}

void TestMainWindow::gridTakesTheClientHeight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("taller") << QSize(536, 600);
    QTest::newRow("lower") << QSize(536, 260);
    QTest::newRow("wider and lower") << QSize(900, 240);
}

void TestMainWindow::gridTakesTheClientHeight()
{
    QFETCH(QSize, size);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    const QList<QRect> before = [&] {
        QList<QRect> rects;
        for (QWidget *w : {(QWidget *)controls(form).lesen, (QWidget *)controls(form).Button2,
                           (QWidget *)controls(form).s5})
            rects.append(w->geometry());
        return rects;
    }();

    form.resize(size);
    QTRY_COMPARE(form.viewport()->size(), size);
    QCOMPARE(controls(form).sg->geometry(), QRect(24, 0, 137, size.height()));
    QCOMPARE(controls(form).lesen->geometry(), before[0]);
    QCOMPARE(controls(form).Button2->geometry(), before[1]);
    QCOMPARE(controls(form).s5->geometry(), before[2]);

    form.showMaximized();
    QTRY_VERIFY(form.viewport()->height() > size.height() || form.isMaximized());
    QTRY_COMPARE(controls(form).sg->height(), form.viewport()->height());
    form.showNormal();
    QTRY_COMPARE(controls(form).sg->height(), form.viewport()->height());
}

void TestMainWindow::smallWindowScrolls()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.resize(400, 180);
    QTRY_VERIFY(form.horizontalScrollBar()->isVisible());
    QVERIFY(form.verticalScrollBar()->isVisible());
    QCOMPARE(controls(form).sg->height(), form.viewport()->height());
    form.horizontalScrollBar()->setValue(form.horizontalScrollBar()->maximum());
    QVERIFY(controls(form).s5->mapTo(&form, QPoint(50, 0)).x() <= form.viewport()->width());

    form.resize(506, 225);
    QTRY_VERIFY(!form.horizontalScrollBar()->isVisible());
    QVERIFY(!form.verticalScrollBar()->isVisible());
    QCOMPARE(controls(form).sg->height(), 225);
}

int main(int argc, char *argv[])
{
    PortlampenApplication app(argc, argv, showErrorBox);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
