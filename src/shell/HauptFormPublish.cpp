#include "shell/HauptForm.h"

#include "data/DataModul.h"
#include "data/Globals.h"
#include "pagekit/LangBinding.h"
#include "platform/PlatformServices.h"
#include "publish/PublishFolders.h"

#include <QDir>

// "Speichern in ..." and "Hochladen": the publishing commands that choose their folder.

namespace {

constexpr int LabelPositionSaveIn = 15;
constexpr int LabelUploadFolder = 230;
constexpr int MessageNoServer = 5;
constexpr int MessageNoPort = 6;
constexpr int MessageBuildAndUpload = 20;

} // namespace

void THauptForm::JfMenuItem14Click() {
    ClearOutputFolder = 1;
    const std::string chosen =
        Services().ChooseFolder(lang.LabelAt(LabelPositionSaveIn).Caption, ProjectDir);
    if (chosen.empty())
        return;
    const std::string folder = WithSlash(chosen);
    const bool clear = Services().ShowMessage(
        TBoxKind::Confirmation,
        "Möchten sie zuvor alle Dateien im Ordner " + folder +
            " löschen?\r\nAnsonsten werden vorhandene gleichnamige Dateien überschrieben.",
        TDefaultButton::No);
    if (clear &&
        FolderMustNotBeEmptied(folder, ProgramDir, ProjectDir, QDir::homePath().toStdString())) {
        Services().ShowMessage(
            TBoxKind::Error,
            "Der Ordner " + folder +
                " wird nicht geleert: er ist oder enthält den Projektordner, den Programmordner "
                "oder ihren persönlichen Ordner, oder er gehört zu den Daten des Projekts.\r\n"
                "Bitte wählen sie einen anderen Ordner, oder lassen sie die Dateien stehen.");
        return;
    }
    if (!clear && FolderHoldsTemplates(folder, ProjectDir)) {
        Services().ShowMessage(
            TBoxKind::Error,
            "Der Ordner " + folder +
                " wird nicht beschrieben: er gehört zu den Vorlagen des Projekts, die die "
                "Shopseiten überschreiben würden.\r\nBitte wählen sie einen anderen Ordner.");
        return;
    }
    ClearOutputFolder = clear ? 1 : 0;
    DataModul->PostAll();
    // The merchant's files go to the trash, where a mistake can be undone; what the trash does
    // not take the build deletes. A trash inside the folder itself is never emptied with it.
    if (clear && !MoveContentsToTrash(folder))
        ClearOutputFolder = 0;
    StartBuild(folder);
}

void THauptForm::JfMenuItem15Click() {
    DataModul->PostAll();
    if (DataModul->ftpHost->AsString().empty()) {
        Services().ShowMessage(TBoxKind::Error, lang.MessageAt(MessageNoServer));
        return;
    }
    if (DataModul->ftpPort->IsNull()) {
        Services().ShowMessage(TBoxKind::Error, lang.MessageAt(MessageNoPort));
        return;
    }
    if (FtpSettingsRefused())
        return;
    const std::string uploadFolder = ProjectDir + "upload/";
    if (Services().ShowMessage(TBoxKind::Confirmation,
                               lang.MessageAt(MessageBuildAndUpload) + uploadFolder)) {
        ClearOutputFolder = 1;
        UploadDir = uploadFolder;
        StartBuild(uploadFolder, true);
        return;
    }
    ClearOutputFolder = 0;
    const std::string chosen =
        Services().ChooseFolder(LabelCaption(lang, LabelUploadFolder).toStdString(), uploadFolder);
    if (chosen.empty())
        return;
    UploadDir = WithSlash(chosen);
    Button3Click();
}
