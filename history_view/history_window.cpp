#include "history_view/history_window.h"

#include "export/export_formats.h"
#include "history_view/diagram_view.h"
#include "history_view/file_labels.h"
#include "history_view/history_actions.h"
#include "history_view/keys_help.h"
#include "history_view/log_window.h"
#include "history_view/view_saving.h"
#include "record/change_store.h"

#include <QAbstractButton>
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

// A typed ending of a format wins; any other name gets the chosen type's ending, also one with
// a dot of its own ("messung.2026-12-14"), which the dialog takes for an ending and leaves.
QString withChosenEnding(const QString &name, const QString &nameFilter)
{
    const QString ending = endingOf(nameFilter);
    if (exportFormatOf(name) || ending.isEmpty())
        return name;
    return name + u'.' + ending;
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

HistoryWindow::HistoryWindow(const ChangeStore &store, std::function<RecordTime()> end,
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
    rows_ = new QScrollArea(this);
    rows_->setWidget(diagram_);
    rows_->setWidgetResizable(true);
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(rows_, 1);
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
        for (QAction *action : actions_->of(HistoryActions::Menu::Measure)) {
            if (action != actions_->placeCursor() || !diagram_->traces().contains(at)) {
                menu->addAction(action);
                continue;
            }
            // Asked for over the traces: the cursor goes where the click was.
            menu->addAction(action->text(), this, [this, at] { diagram_->placeCursorAt(at); })
                ->setStatusTip(QStringLiteral("Cursor an diese Stelle"));
        }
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

AxisPlace HistoryWindow::timeAt(int x) const
{
    return diagram_->timeAt(x);
}

int HistoryWindow::smallestWholeHeight() const
{
    layout()->activate();
    // The rows scroll in an area without a frame: as high as they are where all show. The
    // figures take two lines once there are values, and a third for what a jump found.
    constexpr int FiguresLines = 3;
    return height() - rows_->height() + diagram_->minimumHeight() - figures_->height() +
           FiguresLines * fontMetrics().lineSpacing();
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
    const bool opened = LogWindow::open(QFile::encodeName(name), *this, refusal);
    // A log that failed to open is no longer offered.
    QSettings kept = settings();
    QStringList recent = kept.value(RecentKey).toStringList();
    const QString path = QFileInfo(name).absoluteFilePath();
    recent.removeAll(path);
    if (opened)
        recent.prepend(path);
    kept.setValue(RecentKey, QStringList(recent.mid(0, RecentCount)));
    if (!opened) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Verlauf"), refusal,
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void HistoryWindow::fillRecent()
{
    recent_->clear();
    const QStringList recent = settings().value(RecentKey).toStringList();
    const QStringList labels = fileLabels(recent);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        recent_->addAction(labels[i], this, [this, path] { openLog(path); })->setStatusTip(path);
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
    connect(dialog, &QFileDialog::fileSelected, this, [this, saved, dialog](const QString &typed) {
        const QString name = withChosenEnding(typed, dialog->selectedNameFilter());
        // The dialog asked before replacing the name it was given, not this one.
        if (name == typed || !QFileInfo::exists(name)) {
            save(saved, name);
            return;
        }
        auto *box =
            new QMessageBox(QMessageBox::Question, QStringLiteral("Speichern unter …"),
                            QStringLiteral("„%1“ gibt es schon. Soll die Datei ersetzt werden?")
                                .arg(QFileInfo(name).fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setDefaultButton(QMessageBox::No);
        connect(box, &QMessageBox::buttonClicked, this,
                [this, box, saved, name](QAbstractButton *button) {
                    if (box->standardButton(button) == QMessageBox::Yes)
                        save(saved, name);
                });
        box->open();
    });
    dialog->open();
}

void HistoryWindow::save(const SavedView &saved, const QString &name)
{
    const QString error = saveView(store_, saved, name);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Verlauf"),
                             QStringLiteral("„%1“ wurde nicht gespeichert: %2").arg(name, error));
    }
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
    showKeysHelp(*this, actions_->keysHelp());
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
