#include "process/application_title.h"
#include "process/portlampen_application.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "window/lamp.h"
#include "window/show_message.h"
#include "window/string_grid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <stdexcept>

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
    void messageBoxLooksAndCloses_data();
    void messageBoxLooksAndCloses();
    void applicationTitle_data();
    void applicationTitle();
    void escapedErrorIsShownAndProgramGoesOn();
    void failedPaintingShowsNoBox();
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
    QCOMPARE(form.lampTable().RowCount(), 100);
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

void TestMainWindow::messageBoxLooksAndCloses_data()
{
    QTest::addColumn<int>("closeBy");
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Space on OK") << int(Qt::Key_Space);
    QTest::newRow("click on OK") << 0;
    QTest::newRow("close box") << -1;
}

void TestMainWindow::messageBoxLooksAndCloses()
{
    QFETCH(int, closeBy);
    MessageBoxCloser boxes;
    boxes.close = [closeBy](QMessageBox *box) {
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        if (closeBy == 0)
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (closeBy == -1)
            box->close();
        else if (closeBy == Qt::Key_Space)
            QTest::keyClick(ok, Qt::Key_Space);
        else
            QTest::keyClick(box, Qt::Key(closeBy));
    };
    const QString text = QStringLiteral("Lesen nicht möglich, warum auch immer, vielleicht "
                                        "Datei nich am Start");
    QWidget other;
    other.setGeometry(10, 10, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    ShowMessage(text);

    QCOMPARE(boxes.seen.size(), 1);
    const MessageBoxCloser::Box &box = boxes.seen.first();
    QCOMPARE(box.caption, "tst_main_window");
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2((box.geometry.center() - screen.center()).manhattanLength() <= 2,
             qPrintable(QString("box at %1,%2").arg(box.geometry.x()).arg(box.geometry.y())));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::applicationTitle_data()
{
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "C:/ABCDEF.EXE"
                                               << "Abcdef";
    QTest::newRow("cut at the first dot") << "ABC.V2.EXE"
                                          << "Abc";
    QTest::newRow("installed program") << "/usr/bin/portlampen"
                                       << "portlampen";
    QTest::newRow("first letter keeps its case") << "/opt/pORTLampen"
                                                 << "portlampen";
    QTest::newRow("capital first letter") << "/opt/Portlampen.bin"
                                          << "Portlampen";
    QTest::newRow("dot in the folder") << "/home/a.b/portlampen"
                                       << "portlampen";
}

void TestMainWindow::applicationTitle()
{
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(programFile), title);
}

// Throws from its event handler, as a failing handler would.
class ThrowingWidget : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override { throw std::runtime_error("Zugriff verweigert"); }
};

void TestMainWindow::escapedErrorIsShownAndProgramGoesOn()
{
    MessageBoxCloser boxes;
    ThrowingWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().caption, "tst_main_window");
    QCOMPARE(boxes.seen.first().text, "Zugriff verweigert");
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.first().buttons, QStringList{"OK"});
    QVERIFY(widget.isVisible());
}

// Runs out of memory whenever it is drawn, as a cell too large to draw once did.
class PaintFailingWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { throw std::bad_alloc(); }
};

// A repaint comes back after every box, so a box for a failed paint would never end.
void TestMainWindow::failedPaintingShowsNoBox()
{
    MessageBoxCloser boxes;
    PaintFailingWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    for (int paint = 0; paint < 3; ++paint)
        widget.repaint();
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(widget.isVisible());
}

int main(int argc, char *argv[])
{
    PortlampenApplication app(argc, argv, showErrorBox);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
