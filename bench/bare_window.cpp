// The least a Qt 6 Widgets program does to show a window: the yardstick for start-up. With
// --notice it also shows a line of text and, before its window, a message box, as portlampen
// must; that tells how much of the difference is ours.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool notice = argc > 1 && std::strcmp(argv[1], "--notice") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(536, 345);
    if (notice) {
        new QLabel(QStringLiteral("Label1"), &window);
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Bare"), QStringLiteral("Notice"),
                        QMessageBox::Ok);
        box.exec();
    }
    window.show();
    return app.exec();
}
