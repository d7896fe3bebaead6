// The floor of the program's start: a plain Qt main window with a menu bar, shown offscreen, the
// events until it has been painted, then the end at once (the same ending as startup_job).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu("File");
    w.resize(800, 600);
    w.show();
    QTimer::singleShot(0, &qapp, [&qapp] { qapp.exit(0); });
    qapp.exec();
    std::fflush(nullptr);
    std::_Exit(0);
}
