#include "lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Lamp::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(lit_ ? QBrush(QColor(255, 0, 0)) : QBrush(Qt::NoBrush));
    // Half-pixel offsets keep the 1 pixel outline on whole pixels.
    const qreal diameter = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - diameter) / 2 + 0.5, (height() - diameter) / 2 + 0.5,
                               diameter - 1, diameter - 1));
}
