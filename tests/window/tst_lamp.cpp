#include "tests/support/accessible_events.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "vocabulary/lamp_red.h"
#include "window/lamp.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor color)
{
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lamp as the window shows it, with what lies behind it.
QImage drawnLamp(TForm1 &form, Lamp *lamp)
{
    form.repaint();
    return form.grab(QRect(lamp->mapTo(&form, QPoint(0, 0)), lamp->size())).toImage();
}

} // namespace

class TestLamp : public QObject
{
    Q_OBJECT

private slots:
    void screenReadersReadNameAndState();
    void accessibilityHearsOncePerChange();
    void unlitLampStandsOutOnAnyTheme_data();
    void unlitLampStandsOutOnAnyTheme();
};

void TestLamp::screenReadersReadNameAndState()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"7", "13"}, {"", ""}});
    const QList<Lamp *> lamps = controls(form).lamps();

    const auto expectLit = [&](const QString &lit) {
        for (int n = 0; n < lamps.size(); ++n) {
            QAccessibleInterface *lamp = QAccessible::queryAccessibleInterface(lamps[n]);
            QVERIFY(lamp);
            const bool on = lit.contains(QString::number(n + 1));
            QCOMPARE(lamp->text(QAccessible::Name), QString("Lampe %1").arg(n + 1));
            QCOMPARE(lamp->text(QAccessible::Description), on ? "an" : "aus");
            QCOMPARE(lamp->role(), QAccessible::Graphic);
            QCOMPARE(bool(lamp->state().checked), on);
            QVERIFY(lamp->state().readOnly);
        }
    };
    expectLit("");

    fixture.port.values = {7};
    form.Timer1Timer(controls(form).Timer1);
    expectLit("13");
    // The value's name is its text.
    QCOMPARE(QAccessible::queryAccessibleInterface(controls(form).Label1)->text(QAccessible::Name),
             "7");

    fixture.port.values = {0};
    form.Timer1Timer(controls(form).Timer1);
    expectLit("");
    QCOMPARE(QAccessible::queryAccessibleInterface(controls(form).Label1)->text(QAccessible::Name),
             "0");
}

void TestLamp::accessibilityHearsOncePerChange()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"7", "13"}, {"8", "3"}, {"", ""}});
    const QList<Lamp *> lamps = controls(form).lamps();
    AccessibleEvents events;

    // Lamp 1 goes on and off once, lamp 3 goes on and stays on, lamps 2, 4 and 5 stay off.
    fixture.port.values = {7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8};
    for (int tick = 0; tick < 5; ++tick)
        form.Timer1Timer(controls(form).Timer1);

    const QList<QPair<int, int>> expected{{2, 2}, {0, 0}, {1, 1}, {0, 0}, {0, 0}};
    for (int n = 0; n < lamps.size(); ++n)
        QCOMPARE(QPair(events.checkedChanges(lamps[n]),
                       events.count(lamps[n], QAccessible::DescriptionChanged)),
                 expected[n]);
    // A lamp says nothing else than its state.
    for (const AccessibleEvents::Event &event : AccessibleEvents::seen) {
        if (qobject_cast<Lamp *>(event.object))
            QVERIFY(event.checkedChanged || event.type == QAccessible::DescriptionChanged);
    }
}

void TestLamp::unlitLampStandsOutOnAnyTheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("lightDefault");

    QTest::newRow("light default") << QPalette() << "" << true;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    QTest::newRow("dark palette") << dark << "" << false;
    QTest::newRow("dark style sheet")
        << QPalette() << "QWidget { background-color: #2b2b2b; color: #dcdcdc; }" << false;
}

void TestLamp::unlitLampStandsOutOnAnyTheme()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, styleSheet);
    QFETCH(bool, lightDefault);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    if (!lightDefault) {
        form.setPalette(palette);
        form.setStyleSheet(styleSheet);
    }

    const QImage unlit = drawnLamp(form, controls(form).s1);
    const QColor behind = unlit.pixelColor(0, 0);
    const QColor inside = unlit.pixelColor(25, 25);
    // The outline's left edge on the middle row, where the line covers a whole pixel.
    QColor outline = behind;
    for (int x = 0; x < 3; ++x) {
        if (contrast(unlit.pixelColor(x, 25), behind) > contrast(outline, behind))
            outline = unlit.pixelColor(x, 25);
    }
    qInfo("outline %s on window %s: contrast %.2f:1", qPrintable(outline.name()),
          qPrintable(behind.name()), contrast(outline, behind));
    QVERIFY2(contrast(outline, behind) >= 3.0,
             qPrintable(QString::number(contrast(outline, behind))));
    QVERIFY(contrast(outline, inside) >= 3.0);
    QCOMPARE(inside, behind);
    if (lightDefault) {
        // Black, as ever, but for the edge's smoothing.
        QCOMPARE(outline.red(), outline.blue());
        QVERIFY(outline.red() < 16);
        QCOMPARE(inside, form.palette().color(QPalette::Window));
    }

    controls(form).s1->setLit(true);
    QCOMPARE(drawnLamp(form, controls(form).s1).pixelColor(25, 25), QColor::fromRgba(LampRed));
}

QTEST_MAIN(TestLamp)
#include "tst_lamp.moc"
