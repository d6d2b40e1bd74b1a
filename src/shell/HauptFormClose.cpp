#include "shell/HauptForm.h"

#include "data/DataModul.h"
#include "shell/PlatformServices.h"

#include <QAction>
#include <QCloseEvent>

// Saving and closing.

void THauptForm::JfMenuItem9Click() {
    DataModul->PostAll();
}

void THauptForm::JfMenuItem12Click() {
    DataModul->PostAll();
    close();
}

void THauptForm::closeEvent(QCloseEvent* event) {
    if (CommandsHeld() || !FormCloseQuery())
        event->ignore();
    else
        event->accept();
}

bool THauptForm::FormCloseQuery() {
    if (!Services().ShowMessage(TBoxKind::Confirmation, lang.MessageAt(19)))
        return false;
    // The groups and articles page writes its tree order when it hides: do that while the
    // tables are still open.
    if (Page && Page->objectName() == "ArtikelForm")
        Page->hide();
    // A daily backup that fails ends the close request: the error is shown, the window stays.
    if (PostReadBackupAndClose() && OnDailyBackup && !RunShowingErrors(OnDailyBackup))
        return false;
    try {
        DataModul->PostAll();
        DataModul->CloseAll();
    } catch (...) {
        // The program ends anyway; nothing more can be saved here.
    }
    return true;
}

// Posts all edits, reads the automatic-backup flag and closes the tables. A failure (for
// instance when the project never opened) is shown and the program still ends, without backup.
bool THauptForm::PostReadBackupAndClose() {
    bool backup = false;
    RunShowingErrors([&backup] {
        DataModul->PostAll();
        backup = DataModul->optionsBackup->AsBoolean();
        DataModul->CloseAll();
    });
    return backup;
}

void THauptForm::JfMenuItem35Click() {
    Services().OpenUrl(MakerWebAddress);
}
