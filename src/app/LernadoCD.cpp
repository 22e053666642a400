// Program entry: the main window runs the whole start-up while it is created.
#include "app/fmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TfrmMain window;
    window.showMaximized();
    return application.exec();
}
