/*
 * Opens the message box once for each way of dismissing it and checks its look, its place and that
 * nothing stays modal afterwards. The MessageBoxCloser is set up before the call, because
 * ShowMessage returns only once the box is gone; it dismisses the open box and records what it
 * saw, and the checks read that record.
 */
#include "tests/support/message_box_closer.h"
#include "window/show_message.h"

#include <QAbstractButton>
#include <QScreen>
#include <QtTest>

class TestShowMessage : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxLooksAndCloses_data();
    void messageBoxLooksAndCloses();
};

void TestShowMessage::messageBoxLooksAndCloses_data()
{
    QTest::addColumn<int>("closeBy");
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Space on OK") << int(Qt::Key_Space);
    QTest::newRow("click on OK") << 0;
    QTest::newRow("close box") << -1;
}

void TestShowMessage::messageBoxLooksAndCloses()
{
    QFETCH(int, closeBy);
    MessageBoxCloser boxes;
    boxes.close = [closeBy](QMessageBox *box) {
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        // Key codes are positive, which leaves 0 and -1 free for the click and the close box.
        // Space goes to the button itself, the other keys to the box.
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
    // An active window near the top left corner tells a box centred on the screen from one centred
    // over that window.
    QWidget other;
    other.setGeometry(10, 10, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    ShowMessage(text);

    QCOMPARE(boxes.seen.size(), 1);
    const MessageBoxCloser::Box &box = boxes.seen.first();
    QCOMPARE(box.caption, "tst_show_message");
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2((box.geometry.center() - screen.center()).manhattanLength() <= 2,
             qPrintable(QString("box at %1,%2").arg(box.geometry.x()).arg(box.geometry.y())));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestShowMessage)

#include "tst_show_message.moc"
