#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryFile>

#include <optional>

// Runs this test program again as a child on an offscreen screen of the given size and scale,
// with the environment variable given set, so that the child places its windows on that screen
// and prints where they went: its standard output, or nothing when it did not end with 0.
inline std::optional<QByteArray> childOnScreen(QSize screen, const QString &scale,
                                               const QString &variable)
{
    QTemporaryFile config;
    if (!config.open())
        return std::nullopt;
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "dpr": 1}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert("QT_SCALE_FACTOR", scale);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath());
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    return child.readAllStandardOutput();
}
