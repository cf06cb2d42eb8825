#include "history_view/keys_help.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

void showKeysHelp(QWidget &parent, const QString &html)
{
    auto *help = new QDialog(&parent);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setObjectName(QStringLiteral("Tasten"));
    help->setWindowTitle(QStringLiteral("Verlauf – Tasten"));
    auto *text = new QTextBrowser(help);
    text->setHtml(html);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, help);
    QObject::connect(buttons, &QDialogButtonBox::accepted, help, &QDialog::accept);
    auto *layout = new QVBoxLayout(help);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);

    // The whole list where it fits, else as much as the screen holds beside the window's frame,
    // which is about that of its parent. A copy of the list, unwrapped, gives its width.
    const QSize frame = parent.frameGeometry().size() - parent.size();
    const QRect screen = parent.screen()->availableGeometry();
    const QSize room = screen.size() - frame;
    const QMargins margins = layout->contentsMargins();
    const int around = 2 * text->frameWidth() + text->verticalScrollBar()->sizeHint().width() +
                       margins.left() + margins.right();
    QTextDocument list;
    list.setDefaultFont(text->font());
    list.setDocumentMargin(text->document()->documentMargin());
    list.setHtml(html);
    const int width = std::min(int(std::ceil(list.idealWidth())) + around, room.width());
    list.setTextWidth(width - around);
    const int height = int(std::ceil(list.size().height())) + 2 * text->frameWidth() +
                       layout->spacing() + buttons->sizeHint().height() + margins.top() +
                       margins.bottom();
    help->resize(width, std::min(height, room.height()));
    // Over the middle of its parent, all of its frame on the screen.
    QRect placed(QPoint(), help->size() + frame);
    placed.moveCenter(parent.frameGeometry().center());
    placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() + 1 - placed.height()));
    help->move(placed.topLeft());
    // The keys scroll the list; Enter and Esc close it.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    text->setFocus();
    help->open();
}
