#pragma once

#include <QWidget>

#include <functional>

// A round lamp with a thin outline: red when lit, window-coloured inside when off. Outline and
// inside come from the palette, so an unlit lamp shows on dark themes too. Screen readers see
// it by its accessible name with its state, "an" or "aus", and what it means; its tooltip says
// what it means as well.
class Lamp : public QWidget
{
    Q_OBJECT

public:
    explicit Lamp(QWidget *parent = nullptr);

    bool isLit() const { return lit_; }
    // Repaints and tells the accessibility system only on a change, so a lamp that stays lit
    // neither flickers nor chatters.
    void setLit(bool lit);

    // When it lights, in words ("leuchtet beim Wert 7 (Zeile 1)"), asked for each time it is
    // shown: the table may have changed meanwhile.
    void setMeaning(std::function<QString()> meaning) { meaning_ = std::move(meaning); }
    QString meaning() const { return meaning_ ? meaning_() : QString(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool lit_ = false;
    std::function<QString()> meaning_;
};
