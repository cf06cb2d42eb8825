#include "history/view/history_window.h"

#include "history/change_store.h"
#include "history/diagram_rows.h"
#include "history/status_text.h"
#include "history/view/diagram_view.h"
#include "history/view/view_saving.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

#include <unistd.h>

namespace {

const QString Separator = QStringLiteral(" · ");

// Every key of the window, for F1 and ?.
const char *const KeysHelp = R"(<table cellspacing="4">
<tr><td><b>Mausrad</b>, <b>+</b>, <b>-</b></td><td>zoomen, um den Zeiger oder die Mitte</td></tr>
<tr><td><b>Ziehen</b>, <b>←</b>, <b>→</b>, <b>Bild ↑</b>, <b>Bild ↓</b></td><td>verschieben, um ein Zehntel oder eine ganze Breite</td></tr>
<tr><td><b>Pos1</b></td><td>den ganzen Verlauf zeigen</td></tr>
<tr><td><b>Ende</b></td><td>dem neuesten Wert folgen</td></tr>
<tr><td><b>↑</b>, <b>↓</b></td><td>eine Zeile wählen</td></tr>
<tr><td><b>Klick</b> in die Spuren</td><td>Cursor dorthin, die Zeile wählen</td></tr>
<tr><td><b>Strg+→</b>, <b>Strg+←</b> oder <b>.</b>, <b>,</b></td><td>Cursor zur nächsten, vorigen Änderung der Zeile</td></tr>
<tr><td><b>Umschalt+→</b>, <b>Umschalt+←</b></td><td>Cursor um ein Pixel</td></tr>
<tr><td><b>Umschalt+Klick</b>, <b>Einfg</b> oder <b>M</b></td><td>zweiter Cursor (Einfg, M: wo der erste steht)</td></tr>
<tr><td><b>Esc</b></td><td>beide Cursor entfernen</td></tr>
<tr><td><b>K</b>, <b>L</b></td><td>kürzesten, längsten Puls hoch zeigen; mit Umschalt: tief</td></tr>
<tr><td><b>Strg+S</b></td><td>Speichern unter …: den sichtbaren Bereich als CSV-Protokoll, PNG oder SVG</td></tr>
<tr><td><b>Strg+C</b></td><td>das Bild kopieren</td></tr>
<tr><td><b>F1</b>, <b>?</b></td><td>diese Hilfe</td></tr>
</table>
<p>Die Pulszahlen gelten zwischen den beiden Cursorn, ohne sie für den sichtbaren Bereich.</p>)";

// "Bild (*.png)" gives "png".
QString endingOf(const QString &nameFilter)
{
    const qsizetype start = nameFilter.lastIndexOf(QLatin1String("(*.")) + 3;
    return nameFilter.mid(start, nameFilter.lastIndexOf(')') - start);
}

// The save dialog starts in the working folder. Qt holds names as text: a folder whose name is
// not UTF-8 it cannot show (it would start in the parent and save there), so the home folder
// instead, and standard error says why.
QString dialogFolder()
{
    char bytes[PATH_MAX];
    if (!::getcwd(bytes, sizeof bytes))
        return QDir::homePath();
    const QString folder = QFile::decodeName(bytes);
    if (QFile::encodeName(folder) == bytes)
        return folder;
    std::fprintf(stderr,
                 "portlampen: the save dialog cannot show the working folder %s, whose name is "
                 "not UTF-8; it starts in the home folder\n",
                 bytes);
    return QDir::homePath();
}

} // namespace

HistoryWindow::HistoryWindow(const ChangeStore &store, std::function<std::int64_t()> end,
                             QWidget *parent)
    : QWidget(parent), store_(store), diagram_(new DiagramView(store, std::move(end), this)),
      status_(new QLabel(this)), figures_(new QLabel(this))
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setFocusProxy(diagram_);
    status_->setObjectName(QStringLiteral("Statuszeile"));
    figures_->setObjectName(QStringLiteral("Pulszahlen"));
    for (QLabel *label : {status_, figures_}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(diagram_);
    layout->addWidget(status_);
    layout->addWidget(figures_);
    layout->addStretch();
    for (QLabel *label : {status_, figures_})
        label->setContentsMargins(6, 0, 0, 0);

    auto *save = new QAction(QStringLiteral("Speichern unter …"), this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &HistoryWindow::saveAs);
    auto *help = new QAction(QStringLiteral("Tasten"), this);
    help->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)});
    connect(help, &QAction::triggered, this, &HistoryWindow::showKeys);
    addActions({save, help});

    connect(diagram_, &DiagramView::changed, this, &HistoryWindow::updateStatus);
    updateStatus();
    resize(900, diagram_->height() + 6 * fontMetrics().lineSpacing() + 12);
}

const ViewRange &HistoryWindow::view() const
{
    return diagram_->view();
}

double HistoryWindow::timeAt(int x) const
{
    return diagram_->timeAt(x);
}

void HistoryWindow::recordChanged()
{
    diagram_->recordChanged();
}

void HistoryWindow::showAll()
{
    diagram_->showAll();
}

void HistoryWindow::saveAs()
{
    const SavedView saved{diagram_->view(), diagram_->marks(), diagram_->size(),
                          diagram_->palette(), diagram_->font()};
    // Opened without a loop of its own: the record goes on while it asks.
    auto *dialog = new QFileDialog(this, QStringLiteral("Speichern unter …"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({QStringLiteral("Protokoll (*.csv)"), QStringLiteral("Bild (*.png)"),
                            QStringLiteral("Bild für einen Bericht (*.svg)")});
    dialog->setDirectory(dialogFolder());
    // A name without an ending gets the one of the chosen type; a typed ending wins.
    dialog->setDefaultSuffix(endingOf(dialog->selectedNameFilter()));
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &nameFilter) {
        dialog->setDefaultSuffix(endingOf(nameFilter));
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this, saved](const QString &name) {
        const QString error = saveView(store_, saved, name);
        if (!error.isEmpty()) {
            QMessageBox::warning(
                this, QStringLiteral("Verlauf"),
                QStringLiteral("„%1“ wurde nicht gespeichert: %2").arg(name, error));
        }
    });
    dialog->open();
}

void HistoryWindow::showKeys()
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Verlauf – Tasten"),
                                QString::fromUtf8(KeysHelp), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->open();
}

void HistoryWindow::updateStatus()
{
    const bool withDate = StatusText::needsDate(store_);
    const std::optional<std::int64_t> cursor = diagram_->cursor();
    const std::optional<std::int64_t> second = diagram_->second();
    const int row = diagram_->row();
    QString line;
    if (cursor) {
        line = StatusText::clock(store_, *cursor, withDate) + Separator +
               StatusText::state(store_, *cursor);
        if (second)
            line += Separator + StatusText::delta(*cursor, *second);
    } else {
        line = QStringLiteral("Kein Cursor: ein Klick in die Spuren oder Strg+→ setzt ihn; F1 "
                              "zeigt alle Tasten.");
    }
    status_->setText(line);

    const DiagramView::Stretch stretch = diagram_->figuresStretch();
    QString figures =
        StatusText::figures(store_, row, stretch.from, stretch.to, diagram_->figures(), withDate);
    if (!diagram_->found().isEmpty())
        figures += u'\n' + diagram_->found();
    figures_->setText(figures);

    // What a screen reader says as the cursor moves: what was found, the row's own state,
    // then the status line.
    QStringList spoken;
    if (!diagram_->found().isEmpty())
        spoken << diagram_->found();
    spoken << (cursor ? StatusText::rowState(store_, row, *cursor)
                      : QStringLiteral("Zeile %1").arg(DiagramRows::label(row)));
    spoken << line;
    const QString description = spoken.join(Separator);
    if (diagram_->accessibleDescription() != description)
        diagram_->setAccessibleDescription(description);
}
