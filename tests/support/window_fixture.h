#pragma once

#include "app/window_run.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/message_box_closer.h"
#include "window/main_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sstream>

// What a wired run of the fixture below has beside Form1.
struct WiredOptions
{
    bool history = false;
};

// A main window over a fake port, started in an empty working directory of its own so the
// table file is the test's, and so is the data folder where a table that cannot be written is
// kept (dataFolder()). Its start-up boxes are closed and noted in boxes. start() and show()
// build Form1 alone; run() builds it wired as the program wires it, into the record below
// (whose log a test opens first when it wants one), with "Verlauf" when asked for.
struct WindowFixture
{
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    FakePortReader port;
    // What the window reads from: the fake above, unless a test puts another in.
    PortReader *reader = &port;
    FakeInputSource source{port};
    MessageBoxCloser boxes;
    // What the record's log says when it cannot write.
    std::ostringstream diagnostics;
    Recorder recorder{CommandLine(), diagnostics};
    // What "Verlauf" draws, with run({.history = true}).
    ChangeStore history{WindowRun::LiveChanges};
    std::unique_ptr<WindowRun> wired;
    std::unique_ptr<TForm1> alone;
    // The window built last.
    TForm1 *window = nullptr;

    WindowFixture()
    {
        QDir::setCurrent(folder.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    }
    ~WindowFixture()
    {
        wired.reset();
        alone.reset();
        QDir::setCurrent(previousFolder);
        if (previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    }

    QString tableFile() const { return folder.filePath(QStringLiteral("werte.dat")); }
    // The program's data folder, under the test's own XDG_DATA_HOME.
    QString dataFolder() const { return folder.filePath(QStringLiteral("data/portlampen")); }

    TForm1 &start()
    {
        alone = std::make_unique<TForm1>(*reader);
        window = alone.get();
        return *window;
    }

    TForm1 &show()
    {
        start();
        return activate();
    }

    TForm1 &run(const WiredOptions &options = {})
    {
        source.reader = reader;
        wired = std::make_unique<WindowRun>(
            source, recorder, WindowRun::Options{.history = options.history ? &history : nullptr});
        // The one main window, as the program knows it.
        window = Form1;
        wired->show();
        return activate();
    }

private:
    TForm1 &activate()
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("main window did not become active");
        return *window;
    }
};
