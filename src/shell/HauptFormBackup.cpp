#include "shell/HauptForm.h"

#include "archive/Backup.h"
#include "data/DataModul.h"
#include "data/Globals.h"
#include "data/TablePack.h"
#include "platform/PlatformServices.h"

#include <QAction>
#include <QApplication>

// The commands of the menu "Datenbanken": backups, restore, reindexing and emptying the
// catalogue. Each first replaces the current page by the start page, so that no page holds a
// table while its files are read, replaced, packed or emptied.

namespace {

// Asks `message`; on Yes shows the start page, posts the edits and shows the backup dialog
// ("backup.zip" in the program folder). The chosen file, or empty. A restore replaces the
// tables, so edits that cannot be saved do not stop it: the error is shown, `saved` is cleared
// and the dialog still opens.
std::string ChooseBackupFile(THauptForm& form, int message, bool save, bool& saved) {
    if (!Services().ShowMessage(TBoxKind::Confirmation, form.lang.MessageAt(message),
                                save ? TDefaultButton::Yes : TDefaultButton::No))
        return {};
    form.JfMenuItem34Click();
    if (save)
        DataModul->PostAll();
    else
        saved = RunShowingErrors([] { DataModul->PostAll(); });
    const TFileDialogOptions dialog{save ? "Speichern" : "Öffnen", ProgramDir, "backup.zip",
                                    "Backup ZIP|*.zip", "zip"};
    return save ? Services().SaveFileName(dialog) : Services().OpenFileName(dialog);
}

} // namespace

void THauptForm::CreateBackupComponent() {
    Backup = std::make_shared<TBackup>(lang);
    OnDailyBackup = [this] { Backup->DailyBackup(); };
    PackErrorBeep = [] { QApplication::beep(); };
}

void THauptForm::JfMenuItem28Click() {
    bool saved = true;
    const std::string fileName = ChooseBackupFile(*this, 27, true, saved);
    if (!fileName.empty())
        Backup->CreateBackup(fileName);
}

void THauptForm::JfMenuItem29Click() {
    bool saved = true;
    const std::string fileName = ChooseBackupFile(*this, 28, false, saved);
    if (fileName.empty())
        return;
    if (!saved || CurrentPageName() != "StartForm") {
        // What could not be saved is dropped with the tables, and a page that kept its edits
        // goes now: the archive replaces them.
        DataModul->CloseAll();
        JfMenuItem34Click();
    }
    // The restored options may hold another automatic-backup flag.
    try {
        Backup->RestoreBackup(fileName);
    } catch (...) {
        ShowBackupFlag();
        throw;
    }
    ShowBackupFlag();
}

// The tick mirrors `options.Backup`, which is stored at once.
void THauptForm::JfMenuItem30Click() {
    QAction* tick = MenuItem("JfMenuItem30");
    tick->setChecked(!tick->isChecked());
    DataModul->options->Edit();
    DataModul->optionsBackup->SetAsBoolean(tick->isChecked());
    DataModul->options->Post();
}

void THauptForm::JfMenuItem31Click() {
    JfMenuItem34Click();
    DataModul->PostAll();
    DataModul->CloseAll();
    try {
        DataModul->ReindexAll();
    } catch (...) {
        DataModul->OpenAll();
        throw;
    }
    DataModul->OpenAll();
}

void THauptForm::JfMenuItem32Click() {
    if (!Services().ShowMessage(TBoxKind::Confirmation,
                                "Möchten sie wirklich alle Gruppen- und Artikeldaten löschen?",
                                TDefaultButton::No))
        return;
    JfMenuItem34Click();
    DataModul->TablePack1->Close();
    DataModul->PostAll();
    DataModul->EmptyGroupsAndItems();
}
