#include "window/show_message.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

void showErrorBox(const QString &text)
{
    showBox(QMessageBox::Critical, text);
}
