#pragma once

#include "lamp_match.h"
#include "lamp_table.h"

#include <QScrollArea>

#include <optional>
#include <vector>

class Lamp;
class PortReader;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class StringGrid;

// The main window. The scroll area's viewport is the client area, so the content scrolls
// once the window is smaller than its controls.
class TForm1 : public QScrollArea
{
    Q_OBJECT

public:
    explicit TForm1(PortReader &port, QWidget *parent = nullptr);
    ~TForm1() override;

    LampTable &lampTable() { return lampTable_; }
    // Writes the table file as a close does, without a message; false on failure.
    bool saveTable();
    // True while a close shows that the table file could not be written.
    bool showsWriteFailure() const { return showsWriteFailure_; }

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

signals:
    // "lesen" was ticked: the next tick is the first of a run.
    void pollingStarted();
    // After each tick: the value Label1 shows and the lamps lit by the second read.
    void ticked(int shownValue, LampSet lit);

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
    LampSet litLamps() const;

    PortReader &port_;
    LampTable lampTable_;
    // The table as it stood when a table file that exists could not be read: unchanged, it
    // is not written over that file.
    std::optional<std::vector<LampRow>> tableBeforeUnreadFile_;
    bool showsWriteFailure_ = false;
};

// The one main window, set before it is built.
extern TForm1 *Form1;

// Lights the lamps that the lamp table of Form1 lists for a port value.
void lampUpdate(int portValue);
