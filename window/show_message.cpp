#include "window/show_message.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

void showBox(QMessageBox::Icon icon, const QString &text, const QString &details = {})
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

void ShowMessage(const QString &text, const QString &details)
{
    showBox(QMessageBox::NoIcon, text, details);
}

void showErrorBox(const QString &text)
{
    showBox(QMessageBox::Critical, text);
}
