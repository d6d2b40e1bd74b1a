#include "app/ProgramMain.h"

#include "data/DataModul.h"
#include "pages/RegisterPages.h"
#include "shell/DesktopServices.h"
#include "shell/HauptForm.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <memory>

namespace {

// Creates the data module and the main window, runs the message loop, frees them again.
int RunMainWindow(QApplication& app, TSingleInstance& guard, const QString& programDir) {
    DataModul = new TDataModul;
    new THauptForm(programDir.toStdString()); // sets HauptForm
    QObject::connect(&guard, &TSingleInstance::RaiseRequested, HauptForm,
                     &THauptForm::BringToFront);
    HauptForm->show();
    const int result = app.exec();
    HauptForm->FreeCurrentPage();
    delete HauptForm;
    delete DataModul;
    DataModul = nullptr;
    return result;
}

} // namespace

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Zarvo Shop Aulen Version 2.2");
    SetServices(std::make_unique<TDesktopServices>());
    const QString programDir = QCoreApplication::applicationDirPath();
    // Another start of this program folder is running: it comes to the front, this one ends.
    TSingleInstance guard(programDir);
    if (!guard.Claim())
        return 0;
    RegisterPages();
    int result = 1;
    RunShowingErrors([&] { result = RunMainWindow(app, guard, programDir); });
    return result;
}
