// The table of export formats and those who read it: each format is offered by --help, by
// "Verlauf"'s help and save dialog, and saved in its own format, so that a format added to the
// table is everywhere at once.
#include "export/export_formats.h"
#include "history_view/history_actions.h"
#include "history_view/history_window.h"
#include "history_view/view_saving.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_table.h"

#include <QAction>
#include <QFileDialog>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(const ExportFormat *)

namespace {

constexpr qint64 Begin = 1'765'702'800'000; // 2025-12-14 10:00 +01:00

// --help with its lines joined, as one text of words.
QString helpWords()
{
    const QString help = parseCommandLine({"portlampen", "--help"}).text;
    return help.simplified();
}

} // namespace

class TestExportFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatOfAName_data();
    void formatOfAName();
    void everyFormatIsOfferedAndSaved_data();
    void everyFormatIsOfferedAndSaved();
};

void TestExportFormats::formatOfAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending"); // empty for none

    QTest::newRow("a log") << "bereich.csv"
                           << "csv";
    QTest::newRow("upper case") << "/tmp/BEREICH.VCD"
                                << "vcd";
    QTest::newRow("mixed case") << "bild.Png"
                                << "png";
    QTest::newRow("the last of two endings") << "bericht.csv.svg"
                                             << "svg";
    QTest::newRow("another ending after a known one") << "bereich.csv.txt"
                                                      << "";
    QTest::newRow("no ending") << "bereich"
                               << "";
    QTest::newRow("the ending as the whole word") << "csv"
                                                  << "";
    QTest::newRow("a folder's ending") << "alt.csv/bereich"
                                       << "";
}

void TestExportFormats::formatOfAName()
{
    QFETCH(QString, name);
    QFETCH(QString, ending);

    const ExportFormat *format = exportFormatOf(name);
    QCOMPARE(format ? QString::fromLatin1(format->ending) : QString(), ending);
}

void TestExportFormats::everyFormatIsOfferedAndSaved_data()
{
    QTest::addColumn<const ExportFormat *>("format");
    for (const ExportFormat &format : exportFormats())
        QTest::newRow(format.ending) << &format;
}

void TestExportFormats::everyFormatIsOfferedAndSaved()
{
    QFETCH(const ExportFormat *, format);

    QVERIFY2(helpWords().contains(
                 QStringLiteral(".%1 %2").arg(format->ending, QString::fromUtf8(format->help))),
             format->help);

    const ChangeStore store = recordFromTable(QStringLiteral("0L 5000H 10000e"), Begin);
    HistoryWindow window(store, [&store] { return store.end(); });
    window.show();
    window.showAll();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QAction *saveAs = nullptr;
    for (const HistoryActions::Command &command : window.actions().commands()) {
        if (HistoryActions::plainText(*command.action) == QStringLiteral("Speichern unter …"))
            saveAs = command.action;
    }
    QVERIFY(saveAs);
    QVERIFY2(saveAs->statusTip().contains(QString::fromUtf8(format->name)),
             qPrintable(saveAs->statusTip()));

    window.saveAs();
    QFileDialog *dialog = window.findChild<QFileDialog *>();
    QVERIFY(dialog);
    QVERIFY2(dialog->nameFilters().contains(format->filter()),
             qPrintable(dialog->nameFilters().join(u'|')));
    dialog->reject();

    // Saved under an ending in upper case, it is written in its own format: a text as its
    // writer makes it, a picture whose bytes are of the ending's type and that Qt reads.
    QTemporaryDir folder;
    const QString name =
        folder.filePath(QStringLiteral("verlauf.") + QString(format->ending).toUpper());
    const SavedView saved{window.view(), {}, QSize(400, 200), QPalette(), QFont()};
    QCOMPARE(saveView(store, saved, name), QString());
    if (format->text) {
        std::string text;
        using std::chrono::milliseconds;
        QVERIFY(
            format->text(store, std::chrono::ceil<milliseconds>(saved.view.start()),
                         std::chrono::floor<milliseconds>(saved.view.start() + saved.view.span()),
                         [&text](std::string_view piece) {
                             text += piece;
                             return true;
                         }));
        QCOMPARE(fileContents(name), QByteArray::fromStdString(text));
    } else {
        const QMimeDatabase types;
        QCOMPARE(types.mimeTypeForFile(name, QMimeDatabase::MatchContent),
                 types.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
        QImageReader reader(name);
        QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
    }
}

QTEST_MAIN(TestExportFormats)
#include "tst_export_formats.moc"
