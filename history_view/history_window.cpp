#include "history_view/history_window.h"

#include "export/export_formats.h"
#include "history_view/diagram_view.h"
#include "history_view/history_actions.h"
#include "history_view/log_window.h"
#include "history_view/view_saving.h"
#include "record/change_store.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

#include <unistd.h>

namespace {

// The last logs opened, newest first.
const QString RecentKey = QStringLiteral("Verlauf/zuletztGeoeffnet");
constexpr qsizetype RecentCount = 5;

QSettings settings()
{
    return QSettings(QStringLiteral("portlampen"), QStringLiteral("portlampen"));
}

// The ending of the format whose filter the save dialog shows.
QString endingOf(const QString &nameFilter)
{
    for (const ExportFormat &format : exportFormats()) {
        if (format.filter() == nameFilter)
            return QLatin1String(format.ending);
    }
    return {};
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
    // On a small screen the rows shrink, then scroll; the status lines stay in view.
    auto *rows = new QScrollArea(this);
    rows->setWidget(diagram_);
    rows->setWidgetResizable(true);
    rows->setFrameShape(QFrame::NoFrame);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(rows, 1);
    layout->addWidget(status_);
    layout->addWidget(figures_);
    for (QLabel *label : {status_, figures_})
        label->setContentsMargins(6, 0, 0, 0);

    actions_ = std::make_unique<HistoryActions>(
        *this, *diagram_,
        HistoryActions::WindowCommands{[this] { open(); }, [this] { saveAs(); },
                                       [this] { showFigures(); }, [this] { showKeys(); }});
    auto *menuBar = new QMenuBar(this);
    for (const HistoryActions::Menu menu :
         {HistoryActions::Menu::File, HistoryActions::Menu::View, HistoryActions::Menu::Measure,
          HistoryActions::Menu::Help}) {
        QMenu *shown = menuBar->addMenu(HistoryActions::menuTitle(menu));
        shown->addActions(actions_->of(menu));
        if (menu == HistoryActions::Menu::File) {
            recent_ = new QMenu(QStringLiteral("&Zuletzt geöffnet"), shown);
            shown->insertMenu(shown->actions().value(1), recent_);
            connect(recent_, &QMenu::aboutToShow, this, &HistoryWindow::fillRecent);
        }
    }
    layout->setMenuBar(menuBar);
    setAcceptDrops(true);
    diagram_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(diagram_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions(actions_->of(HistoryActions::Menu::Measure));
        menu->addSeparator();
        menu->addActions(actions_->of(HistoryActions::Menu::View));
        menu->addSeparator();
        menu->addActions(actions_->of(HistoryActions::Menu::File));
        menu->popup(diagram_->mapToGlobal(at));
    });

    connect(diagram_, &DiagramView::changed, this, &HistoryWindow::updateStatus);
    updateStatus();
    resize(900, diagram_->sizeHint().height() + menuBar->sizeHint().height() +
                    6 * fontMetrics().lineSpacing() + 12);
}

HistoryWindow::~HistoryWindow() = default;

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

void HistoryWindow::open()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Öffnen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(
        {QStringLiteral("Protokoll (*.csv)"), QStringLiteral("Alle Dateien (*)")});
    connect(dialog, &QFileDialog::fileSelected, this, &HistoryWindow::openLog);
    dialog->open();
}

void HistoryWindow::openLog(const QString &name)
{
    QString refusal;
    if (!LogWindow::open(QFile::encodeName(name), *this, refusal)) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Verlauf"), refusal,
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    QSettings kept = settings();
    QStringList recent = kept.value(RecentKey).toStringList();
    const QString path = QFileInfo(name).absoluteFilePath();
    recent.removeAll(path);
    recent.prepend(path);
    kept.setValue(RecentKey, QStringList(recent.mid(0, RecentCount)));
}

void HistoryWindow::fillRecent()
{
    recent_->clear();
    const QStringList recent = settings().value(RecentKey).toStringList();
    for (const QString &path : recent) {
        recent_->addAction(QFileInfo(path).fileName(), this, [this, path] { openLog(path); })
            ->setStatusTip(path);
    }
    if (recent.isEmpty())
        recent_->addAction(QStringLiteral("(keine)"))->setEnabled(false);
}

void HistoryWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void HistoryWindow::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls())
        openLog(url.toLocalFile());
    event->acceptProposedAction();
}

void HistoryWindow::saveAs()
{
    const SavedView saved{diagram_->view(), diagram_->marks(), diagram_->size(),
                          diagram_->palette(), diagram_->font()};
    // Opened without a loop of its own: the record goes on while it asks.
    auto *dialog = new QFileDialog(this, QStringLiteral("Speichern unter …"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const ExportFormat &format : exportFormats())
        filters << format.filter();
    dialog->setNameFilters(filters);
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

void HistoryWindow::showFigures()
{
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Verlauf – Kennzahlen des Bereichs"),
        diagram_->measuring().figuresText(diagram_->shownStretch()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
}

void HistoryWindow::showKeys()
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Verlauf – Tasten"),
                                actions_->keysHelp(), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->open();
}

void HistoryWindow::setRecordNote(const QString &note)
{
    recordNote_ = note;
    updateStatus();
}

void HistoryWindow::updateStatus()
{
    const MeasuringState &measuring = diagram_->measuring();
    status_->setText(recordNote_.isEmpty()
                         ? measuring.statusLine()
                         : measuring.statusLine() + QStringLiteral(" · ") + recordNote_);
    // Figures over a following view change at every move: selected, they would be lost at the
    // next, and a selectable text costs the layout of a document at each change.
    const bool moving =
        diagram_->view().following() && !(measuring.cursor() && measuring.secondCursor());
    const Qt::TextInteractionFlags interaction =
        moving ? Qt::NoTextInteraction : Qt::TextSelectableByMouse;
    if (figures_->textInteractionFlags() != interaction)
        figures_->setTextInteractionFlags(interaction);
    figures_->setText(measuring.figuresText(diagram_->shownStretch()));
    const QString description = measuring.spoken();
    if (diagram_->accessibleDescription() != description)
        diagram_->setAccessibleDescription(description);
}
