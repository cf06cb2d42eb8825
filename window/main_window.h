#pragma once

#include "table/lamp_match.h"
#include "table/lamp_table.h"
#include "table/table_file_keeper.h"
#include "vocabulary/port_reading.h"

#include <QScrollArea>

#include <array>

class Lamp;
class PortReader;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class StringGrid;

// The main window. Its class, its global and its members keep the names the window was
// designed with (TForm1, Form1, sg, Label1, s1 to s5, lesen, Button2, CheckBox1, Timer1, and the
// handlers FormCreate ... Timer1Timer with their Sender and CanClose): users' notes and the
// table's documentation speak of them. With that design come its ways: every tick reads the
// port twice (the first read for Label1, the second for the lamps), the first click of
// "Werte an" only ticks it, and the controls stand where they were designed.
//
// What others see of it is narrow: the lamp table, a note for the tooltips of the value and
// "lesen", and signals for polling and its ticks. The scroll area's viewport is the client
// area, so the content scrolls once the window is smaller than its controls.
class TForm1 : public QScrollArea
{
    Q_OBJECT

public:
    explicit TForm1(PortReader &port, QWidget *parent = nullptr);
    ~TForm1() override;

    LampTable &lampTable() { return lampTable_; }
    // Writes the table file as a close does, without a message; false on failure, when the
    // table is kept in the data folder instead.
    bool saveTable();
    // True while a close shows that the table file could not be written.
    bool showsWriteFailure() const { return showsWriteFailure_; }
    // True when the last save, by a close or for the session's end, could not write the table.
    bool tableUnwritten() const { return tableUnwritten_; }
    // Where the values come from and how that goes, in German, as the tooltip of the value and
    // of "lesen": people who start the program from the menu never see standard error.
    void setInputNote(const QString &note);
    // The lamps a tick lights for a reading by the table as it is now.
    LampSet lampsLitFor(const PortReading &reading) const;

signals:
    // "lesen" was ticked: the next tick is the first of a run.
    void pollingStarted();
    // "lesen" was unticked: no tick comes until it is ticked again.
    void pollingStopped();
    // After each tick: the first read, which Label1 shows, and the lamps lit by the second.
    void ticked(PortReading shown, LampSet lit);

public slots:
    void Timer1Timer(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void FormCreate(QObject *Sender);
    void lesenClick(QObject *Sender);
    void sgKeyPress(QObject *Sender, char &Key);
    void FormResize(QObject *Sender);
    void Button2Click(QObject *Sender);
    void CheckBox1Click(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend void lampUpdate(LampSet lit);

    // s1 to s5, lamp 1 first.
    std::array<Lamp *, LampCount> lamps() const { return {s1, s2, s3, s4, s5}; }

    QTimer *Timer1;
    QLabel *Label1;
    Lamp *s5;
    Lamp *s4;
    Lamp *s3;
    Lamp *s2;
    Lamp *s1;
    StringGrid *sg;
    QCheckBox *lesen;
    QPushButton *Button2;
    QCheckBox *CheckBox1;

    PortReader &port_;
    LampTable lampTable_;
    TableFileKeeper tableFile_;
    TableSave lastSave_;
    bool showsWriteFailure_ = false;
    bool tableUnwritten_ = false;
};

// The one main window, set before it is built.
extern TForm1 *Form1;

// Lights on Form1 the lamps a tick found lit by the table, and puts the others out.
void lampUpdate(LampSet lit);
