#include "window/main_window.h"

#include "table/lamp_match.h"
#include "table/poll_tick.h"
#include "vocabulary/tick.h"
#include "window/lamp.h"
#include "window/show_message.h"
#include "window/string_grid.h"
#include "window/window_placement.h"
#include "window/window_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

TForm1 *Form1 = nullptr;

namespace {

constexpr QSize DesignedClientSize(536, 345);
constexpr QPoint DesignedFramePosition(192, 109);

QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont gridFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The width of an auto-sized label follows its text; an unchanged text costs nothing, as most
// ticks show the value of the tick before. Screen readers hear the value by its name.
void setCaption(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->resize(label->sizeHint().width(), label->height());
    label->setAccessibleName(valueName(text));
}

} // namespace

TForm1::TForm1(PortReader &port, QWidget *parent) : QScrollArea(parent), port_(port)
{
    Form1 = this;

    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/portlampen-256.png")));
    setFont(windowFont());
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);

    auto *client = new QWidget;
    // Right edge of lamp 5 and bottom of "lesen": below that the content scrolls.
    client->setMinimumSize(506, 225);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Tick);

    Label1 = new QLabel(client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(168, 56, 32, 13);
    setCaption(Label1, QStringLiteral("Label1"));
    Label1->setAccessibleDescription(valueDescription({}));

    Lamp **const lampMembers[] = {&s1, &s2, &s3, &s4, &s5};
    static_assert(std::size(lampMembers) == LampCount);
    for (std::size_t n = 0; n < LampCount; ++n) {
        Lamp *lamp = new Lamp(client);
        lamp->setObjectName(QStringLiteral("s%1").arg(n + 1));
        lamp->setAccessibleName(QStringLiteral("Lampe %1").arg(n + 1));
        lamp->setMeaning([this, n] { return lampMeaning(lampTable_, n); });
        lamp->setGeometry(200 + 64 * n, 72, 50, 50);
        *lampMembers[n] = lamp;
    }

    sg = new StringGrid(client);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setGeometry(24, 0, 137, DesignedClientSize.height());
    sg->setFont(gridFont());
    sg->setAccessibleName(tableName());
    sg->setAccessibleDescription(tableDescription());
    sg->setModel(&lampTable_);
    sg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sg->setSelectionBehavior(QAbstractItemView::SelectItems);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->verticalHeader()->setDefaultSectionSize(20);
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->horizontalHeader()->setDefaultSectionSize(50);
    sg->horizontalHeader()->setFixedHeight(20);
    sg->horizontalHeader()->setSectionsClickable(false);
    sg->horizontalHeader()->setHighlightSections(false);

    lesen = new QCheckBox(QStringLiteral("lesen"), client);
    lesen->setObjectName(QStringLiteral("lesen"));
    lesen->setGeometry(200, 208, 97, 17);

    Button2 = new QPushButton(QStringLiteral("+"), client);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(264, 128, 75, 25);
    Button2->setAutoDefault(false);
    Button2->setAccessibleName(plusName());
    Button2->setToolTip(plusToolTip());

    CheckBox1 = new QCheckBox(QStringLiteral("Werte an"), client);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(176, 16, 97, 17);

    setTabOrder(sg, lesen);
    setTabOrder(lesen, Button2);
    setTabOrder(Button2, CheckBox1);
    // A click on them leaves the keyboard where it was, in the table with its current cell in
    // sight: a check box that took it would show no focus after a click, and its Left would hand
    // it back to the table, so that a digit then overwrote a cell nobody saw was current. Tab
    // still reaches them.
    for (QWidget *control : std::initializer_list<QWidget *>{lesen, Button2, CheckBox1})
        control->setFocusPolicy(Qt::TabFocus);
    sg->setFocus();

    setWidget(client);
    move(DesignedFramePosition);
    resize(DesignedClientSize);
    // A small or scaled screen may not hold the window where it was designed.
    keepOnScreenWhenShown(this);

    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    connect(sg, &StringGrid::keyPress, this, &TForm1::sgKeyPress);
    connect(lesen, &QCheckBox::clicked, this, [this] { lesenClick(lesen); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox1); });

    FormCreate(this);
}

TForm1::~TForm1()
{
    // An editor still open would commit to a grid that is being torn down; the cell already
    // holds its text.
    sg->reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    // Resizes of the viewport arrive here: the client area changed size.
    QScrollArea::resizeEvent(event);
    FormResize(this);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool CanClose = false;
    FormCloseQuery(this, CanClose);
    event->setAccepted(CanClose);
}

void TForm1::FormCreate(QObject *)
{
    ShowMessage(QStringLiteral("Werte aus \"werte.dat\" lesen"));
    if (!tableFile_.load(lampTable_))
        ShowMessage(QStringLiteral(
            "Lesen nicht möglich, warum auch immer, vielleicht Datei nich am Start"));
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose)
{
    // Never refuses: a table that could not be written must not keep the window, or a logout,
    // from ending; the message says what was lost.
    CanClose = true;
    if (saveTable())
        return;
    const QScopedValueRollback showing(showsWriteFailure_, true);
    ShowMessage(QStringLiteral("Fehler beim Schreiben der Datei"),
                unwrittenTableDetails(lastSave_));
}

bool TForm1::saveTable()
{
    lastSave_ = tableFile_.save(lampTable_);
    tableUnwritten_ = !lastSave_.written;
    return lastSave_.written;
}

void TForm1::setInputNote(const QString &note)
{
    Label1->setToolTip(note);
    Label1->setAccessibleDescription(valueDescription(note));
    lesen->setToolTip(note);
}

void TForm1::FormResize(QObject *)
{
    Form1->sg->resize(Form1->sg->width(), Form1->viewport()->height());
}

void TForm1::sgKeyPress(QObject *, char &Key)
{
    if (Key == '\b')
        return;
    if (Key >= '0' && Key <= '9')
        return;
    Key = '\0';
}

void TForm1::Button2Click(QObject *)
{
    lampTable_.setGridRowCount(lampTable_.gridRowCount() + 1);
}

void TForm1::CheckBox1Click(QObject *)
{
    // Two tests in this order: the first click after start ticks the box while the table is
    // already visible, so nothing changes until the second.
    if (CheckBox1->isChecked()) {
        sg->setVisible(true);
        Button2->setVisible(true);
    }
    if (!CheckBox1->isChecked()) {
        sg->setVisible(false);
        Button2->setVisible(false);
    }
}

void TForm1::lesenClick(QObject *)
{
    // start() on a running timer would restart its interval.
    if (lesen->isChecked() && !Timer1->isActive()) {
        Timer1->start();
        emit pollingStarted();
    } else if (!lesen->isChecked()) {
        Timer1->stop();
        emit pollingStopped();
    }
}

void TForm1::Timer1Timer(QObject *)
{
    const PollTick tick = readPollTick(port_, lampTable_);
    setCaption(Label1, QString::fromStdString(portValueText(shownByte(tick.shown))));
    lampUpdate(tick.lit);
    emit ticked(tick.shown, tick.lit);
}

LampSet TForm1::lampsLitFor(const PortReading &reading) const
{
    return ::lampsLitFor(lampTable_, reading);
}

void lampUpdate(LampSet lit)
{
    for (std::size_t n = 0; n < LampCount; ++n)
        Form1->lamps()[n]->setLit(lit.test(n));
}
