#include "shell/HauptForm.h"

#include "data/DataModul.h"
#include "platform/PlatformServices.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>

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
    QPointer<QWidget> hidden;
    if (Page && Page->objectName() == "ArtikelForm") {
        hidden = Page;
        if (!HidePage(Page))
            return false;
    }
    // An edit that cannot be saved (a full disk, say) is shown and keeps the window open with the
    // typed values, so that it can be saved once the cause is gone.
    bool backup = false;
    if (!PostReadBackupAndClose(backup)) {
        if (hidden && hidden == Page)
            hidden->show();
        return false;
    }
    // A daily backup that fails ends the close request: the error is shown, the window stays.
    if (backup && OnDailyBackup && !RunShowingErrors(OnDailyBackup))
        return false;
    try {
        // The daily backup opened the tables again; nothing is pending in them.
        DataModul->PostAll();
        DataModul->CloseAll();
    } catch (...) {
        // The edits were saved above; the program ends.
    }
    return true;
}

// Posts all edits, reads the automatic-backup flag and closes the tables. False, after showing
// the error, when an edit cannot be saved; the tables then stay open. Tables that never opened
// (a project that failed at start) have nothing to save and no flag: no backup.
bool THauptForm::PostReadBackupAndClose(bool& backup) {
    if (!RunShowingErrors([] { DataModul->PostAll(); }))
        return false;
    backup = DataModul->options->Active() && DataModul->optionsBackup->AsBoolean();
    RunShowingErrors([] { DataModul->CloseAll(); });
    return true;
}

void THauptForm::JfMenuItem35Click() {
    Services().OpenUrl(MakerWebAddress);
}
