#include "display/portlampen_application.h"
#include "tests/support/message_box_closer.h"
#include "window/show_message.h"

#include <QtTest>

#include <new>
#include <stdexcept>

class TestPortlampenApplication : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorIsShownAndProgramGoesOn();
    void failedPaintingShowsNoBox();
};

// Throws from its event handler, as a failing handler would.
class ThrowingWidget : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override { throw std::runtime_error("Zugriff verweigert"); }
};

void TestPortlampenApplication::escapedErrorIsShownAndProgramGoesOn()
{
    MessageBoxCloser boxes;
    ThrowingWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().caption, "tst_portlampen_application");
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
void TestPortlampenApplication::failedPaintingShowsNoBox()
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
    TestPortlampenApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portlampen_application.moc"
