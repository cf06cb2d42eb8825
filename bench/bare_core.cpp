// The floor for a run without a window: a QCoreApplication that only waits in its event loop.
//
//     bare_core
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return application.exec();
}
