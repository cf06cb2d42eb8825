#include "window/lamp.h"

#include "vocabulary/lamp_red.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// To screen readers a lamp is a picture whose description says whether it is lit, "an" or
// "aus"; it is also checked while lit. It is not a check box, as nobody can switch it.
class LampAccessible : public QAccessibleWidget
{
public:
    explicit LampAccessible(Lamp *lamp) : QAccessibleWidget(lamp, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checked = lamp()->isLit();
        state.readOnly = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        const QString state = lamp()->isLit() ? QStringLiteral("an") : QStringLiteral("aus");
        const QString meaning = lamp()->meaning();
        return meaning.isEmpty() ? state : state + QStringLiteral("; ") + meaning;
    }

private:
    Lamp *lamp() const { return static_cast<Lamp *>(widget()); }
};

QAccessibleInterface *lampAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("Lamp") && object && object->isWidgetType())
        return new LampAccessible(static_cast<Lamp *>(object));
    return nullptr;
}

} // namespace

Lamp::Lamp(QWidget *parent) : QWidget(parent)
{
    // Once, before the first lamp can be asked for.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(lampAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

bool Lamp::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !meaning_)
        return QWidget::event(event);
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                       accessibleName() + u' ' + meaning() + u'.', this);
    return true;
}

void Lamp::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent stateChange(this, changed);
    QAccessible::updateAccessibility(&stateChange);
    QAccessibleEvent descriptionChange(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&descriptionChange);
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The text colour of the palette stands out from its window colour on every theme: black
    // on the light default, light on a dark one.
    painter.setPen(QPen(palette().color(foregroundRole()), 1));
    painter.setBrush(lit_ ? QBrush(QColor::fromRgba(LampRed)) : palette().brush(backgroundRole()));
    // Half-pixel offsets keep the 1 pixel outline on whole pixels.
    const qreal diameter = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - diameter) / 2 + 0.5, (height() - diameter) / 2 + 0.5,
                               diameter - 1, diameter - 1));
}
