#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Modal boxes block the test until they are closed: this notes each one that comes up and
// closes it, by default with Enter.
class MessageBoxCloser : public QObject
{
public:
    struct Box
    {
        QString caption;
        QString text;
        QString details;
        QMessageBox::Icon icon;
        QStringList buttons;
        QRect geometry;
    };

    QList<Box> seen;
    std::function<void(QMessageBox *)> close = [](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Enter);
    };
    // Called while a box is open, before it is closed.
    std::function<void()> whileOpen;

    MessageBoxCloser()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &MessageBoxCloser::check);
        timer_.start();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Box &box : seen)
            result.append(box.text);
        return result;
    }

private:
    void check()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == current_)
            return;
        current_ = box;
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text().remove(u'&'));
        seen.append({box->windowTitle(), box->text(), box->detailedText(), box->icon(), buttons,
                     box->frameGeometry()});
        if (whileOpen)
            whileOpen();
        close(box);
    }

    QTimer timer_;
    QPointer<QMessageBox> current_;
};
