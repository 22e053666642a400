// Program entry: the main window runs the whole start-up while it is created.
#include "app/CourseStartup.h"
#include "app/SkinManager.h"
#include "app/fmMain.h"
#include "platform/WidgetDialogs.h"

#include <QApplication>
#include <QDir>

namespace {

// The course directory: the program's own, or the one given with --course DIR.
QString CourseArgument(const QStringList& AArguments)
{
    const qsizetype at = AArguments.indexOf(QStringLiteral("--course"));
    return at >= 0 && at + 1 < AArguments.size() ? AArguments[at + 1] : QString();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvin - Lernado CD"));
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
    TWidgetDialogs dialogs;
    SetDialogs(&dialogs);

    TSkinManager skins(application);
    skins.SetSkinName(QStringLiteral("Neutral (internal)"));

    const QStringList arguments = QCoreApplication::arguments();
    TfrmMain window(CourseDirectory(CourseArgument(arguments)), arguments, &skins);
    dialogs.SetParent(&window);
    window.showMaximized();
    const int result = application.exec();
    SetDialogs(nullptr);
    return result;
}
