#pragma once

#include <QWidget>

// A round lamp with a thin outline: red when lit, window-coloured inside when off. Outline and
// inside come from the palette, so an unlit lamp shows on dark themes too. Screen readers see
// it by its accessible name with its state, "an" or "aus".
class Lamp : public QWidget
{
    Q_OBJECT

public:
    explicit Lamp(QWidget *parent = nullptr);

    bool isLit() const { return lit_; }
    // Repaints and tells the accessibility system only on a change, so a lamp that stays lit
    // neither flickers nor chatters.
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool lit_ = false;
};
