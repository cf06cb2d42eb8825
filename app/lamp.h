#pragma once

#include <QWidget>

// A round lamp with a thin black outline: red when lit, unfilled when off.
class Lamp : public QWidget
{
    Q_OBJECT

public:
    explicit Lamp(QWidget *parent = nullptr);

    bool isLit() const { return lit_; }
    // Repaints only on a change, so a lamp that stays lit does not flicker.
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool lit_ = false;
};
