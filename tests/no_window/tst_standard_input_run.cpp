// --no-window --replay -: every value that arrives is a reading at its time, lit by werte.dat,
// and the end of the input is the end of the run. The input is a pipe of the test's.
#include "log/log_line_fields.h"
#include "no_window/standard_input_run.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/file_contents.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

#include <unistd.h>

namespace {

const QByteArray Table = "7\n1\n120\n13\n";

struct Line
{
    RecordTime recordedAt;
    QString valueAndLamps;
};

} // namespace

class TestStandardInputRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyValueAReading_data();
    void everyValueAReading();
    void eachAtTheTimeItArrived();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    int pipe_[2] = {-1, -1};
    std::ostringstream diagnostics_;
    std::unique_ptr<Recorder> recorder_;
    QList<Line> lines_;
};

void TestStandardInputRun::init()
{
    previousFolder_ = QDir::currentPath();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
    QVERIFY(writeFile("werte.dat", Table));
    QCOMPARE(::pipe(pipe_), 0);
    diagnostics_.str({});
    lines_.clear();
    recorder_ = std::make_unique<Recorder>(CommandLine());
    connect(recorder_.get(), &Recorder::recorded, this,
            [this](const RecordEntry &entry, std::string_view line) {
                if (line.empty())
                    return;
                const LogLineFields fields = logLineFields(line);
                lines_.append({entry.time, QString::fromStdString(std::string(fields.value) + '|' +
                                                                  std::string(fields.lamps))});
            });
}

void TestStandardInputRun::cleanup()
{
    recorder_.reset();
    for (int &end : pipe_) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
    QDir::setCurrent(previousFolder_);
}

void TestStandardInputRun::everyValueAReading_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");

    QByteArray alternating;
    QStringList alternatingLines;
    for (int value = 0; value < 200; ++value) {
        alternating += (value % 2 ? "7\n" : "120\n");
        alternatingLines.append(value % 2 ? "7|1" : "120|13");
    }
    QTest::newRow("200 changes in one piece") << alternating << alternatingLines;
    // As on a port, the same value again changes nothing the log would show.
    QTest::newRow("a value again makes no line")
        << QByteArray("7\n7\n0x78\n120\n3\n") << QStringList{"7|1", "120|13", "3|"};
    QTest::newRow("a last value without its line end")
        << QByteArray("7\n120") << QStringList{"7|1", "120|13"};
}

void TestStandardInputRun::everyValueAReading()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);

    StandardInputRun run(*recorder_, diagnostics_, pipe_[0]);
    QSignalSpy ended(&run, &StandardInputRun::inputEnded);
    run.start();
    QCOMPARE(::write(pipe_[1], input.constData(), std::size_t(input.size())),
             ssize_t(input.size()));
    ::close(pipe_[1]);
    pipe_[1] = -1;
    QVERIFY(ended.wait());

    QStringList recorded;
    for (const Line &line : lines_)
        recorded.append(line.valueAndLamps);
    QCOMPARE(recorded, lines);
    QCOMPARE(QString::fromStdString(diagnostics_.str()),
             "portlampen: replaying standard input, one value a line, instead of a port\n");
}

// A value is recorded when it arrives, not at a tick: never before it was written, and a value
// written later is recorded at least that much later.
void TestStandardInputRun::eachAtTheTimeItArrived()
{
    StandardInputRun run(*recorder_, diagnostics_, pipe_[0]);
    QSignalSpy ended(&run, &StandardInputRun::inputEnded);
    run.start();
    QList<RecordTime> written;
    for (const QByteArray value : {"7\n", "120\n", "7\n"}) {
        written.append(nowToTheMillisecond());
        QCOMPARE(::write(pipe_[1], value.constData(), std::size_t(value.size())),
                 ssize_t(value.size()));
        const qsizetype before = lines_.size();
        QTRY_COMPARE(lines_.size(), before + 1);
        QTest::qWait(150);
    }
    ::close(pipe_[1]);
    pipe_[1] = -1;
    QVERIFY(ended.wait());

    QCOMPARE(lines_.size(), 3);
    for (qsizetype at = 0; at < lines_.size(); ++at)
        QVERIFY(lines_[at].recordedAt >= written[at]);
    for (qsizetype at = 1; at < lines_.size(); ++at)
        QVERIFY(lines_[at].recordedAt - lines_[at - 1].recordedAt >=
                std::chrono::milliseconds(150));
}

QTEST_GUILESS_MAIN(TestStandardInputRun)
#include "tst_standard_input_run.moc"
