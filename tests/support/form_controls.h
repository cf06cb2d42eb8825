#pragma once

#include "window/lamp.h"
#include "window/main_window.h"
#include "window/string_grid.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTimer>

// The controls of Form1 as a test reaches them: by their object names, as a screen reader or a
// user's script would, since the window keeps them to itself.
struct FormControls
{
    explicit FormControls(TForm1 &form)
        : Timer1(find<QTimer>(form, "Timer1")), Label1(find<QLabel>(form, "Label1")),
          s5(find<Lamp>(form, "s5")), s4(find<Lamp>(form, "s4")), s3(find<Lamp>(form, "s3")),
          s2(find<Lamp>(form, "s2")), s1(find<Lamp>(form, "s1")), sg(find<StringGrid>(form, "sg")),
          lesen(find<QCheckBox>(form, "lesen")), Button2(find<QPushButton>(form, "Button2")),
          CheckBox1(find<QCheckBox>(form, "CheckBox1"))
    {}

    QTimer *Timer1;
    QLabel *Label1;
    Lamp *s5;
    Lamp *s4;
    Lamp *s3;
    Lamp *s2;
    Lamp *s1;
    StringGrid *sg;
    QCheckBox *lesen;
    QPushButton *Button2;
    QCheckBox *CheckBox1;

    // Lamps 1 to 5, from the left.
    QList<Lamp *> lamps() const { return {s1, s2, s3, s4, s5}; }

private:
    template <typename Control> static Control *find(TForm1 &form, const char *name)
    {
        Control *control = form.findChild<Control *>(QLatin1String(name));
        Q_ASSERT(control);
        return control;
    }
};

// Short for FormControls(form).
inline FormControls controls(TForm1 &form)
{
    return FormControls(form);
}

// The numbers of the lamps Form1 shows lit, in order: "13" for lamps 1 and 3.
inline QString litLamps(TForm1 &form)
{
    const QList<Lamp *> lamps = controls(form).lamps();
    QString lit;
    for (int n = 0; n < lamps.size(); ++n) {
        if (lamps[n]->isLit())
            lit += QString::number(n + 1);
    }
    return lit;
}
