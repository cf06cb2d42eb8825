#include "port_tooltip.h"

#include "main_window.h"

#include <QCheckBox>
#include <QLabel>

void explainPortAccess(TForm1 &window, const PortDiagnosis &diagnosis)
{
    const QString tip = QString::fromStdString(diagnosis.toolTip);
    window.Label1->setToolTip(tip);
    window.lesen->setToolTip(tip);
}
