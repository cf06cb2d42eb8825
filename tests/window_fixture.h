#pragma once

#include "fake_port_reader.h"
#include "main_window.h"
#include "message_box_closer.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A main window over a fake port, started in an empty working directory of its own so the
// table file is the test's. Its start-up boxes are closed and noted in boxes.
struct WindowFixture
{
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    FakePortReader port;
    // What the window reads from: the fake above, unless a test puts another in.
    PortReader *reader = &port;
    MessageBoxCloser boxes;
    std::unique_ptr<TForm1> window;

    WindowFixture() { QDir::setCurrent(folder.path()); }
    ~WindowFixture()
    {
        window.reset();
        QDir::setCurrent(previousFolder);
    }

    QString tableFile() const { return folder.filePath(QStringLiteral("werte.dat")); }

    TForm1 &start()
    {
        window = std::make_unique<TForm1>(*reader);
        return *window;
    }

    TForm1 &show()
    {
        start();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("main window did not become active");
        return *window;
    }
};
