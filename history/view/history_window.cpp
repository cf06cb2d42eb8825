#include "history/view/history_window.h"

#include "history/change_store.h"
#include "history/view/diagram_view.h"
#include "history/view/view_saving.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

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
<tr><td><b>Strg+S</b></td><td>Speichern unter …: den sichtbaren Bereich als CSV-Protokoll, PNG, SVG oder VCD</td></tr>
<tr><td><b>Strg+C</b></td><td>das Bild kopieren</td></tr>
<tr><td><b>F1</b>, <b>?</b></td><td>diese Hilfe</td></tr>
</table>
<p>Die Pulszahlen gelten zwischen den beiden Cursorn, ohne sie für den sichtbaren Bereich.</p>)";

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
                            QStringLiteral("Bild für einen Bericht (*.svg)"),
                            QStringLiteral("Signalverlauf für PulseView, GTKWave (*.vcd)")});
    dialog->setDefaultSuffix(QStringLiteral("csv"));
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
    const MeasuringState &measuring = diagram_->measuring();
    status_->setText(measuring.statusLine());
    figures_->setText(measuring.figuresText(diagram_->shownStretch()));
    const QString description = measuring.spoken();
    if (diagram_->accessibleDescription() != description)
        diagram_->setAccessibleDescription(description);
}
