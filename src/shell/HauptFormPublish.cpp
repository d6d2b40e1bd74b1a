#include "shell/HauptForm.h"

#include "data/DataModul.h"
#include "data/Globals.h"
#include "pagekit/LangBinding.h"
#include "platform/PlatformServices.h"
#include "fileops/Trash.h"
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

// Why the chosen folder is not used, shown with the verb of what would have been done to it;
// true when it is refused.
bool THauptForm::PublishFolderRefused(const std::string& folder, const std::string& verb) {
    const std::string reason =
        PublishFolderRefusal(folder, ProgramDir, ProjectDir, QDir::homePath().toStdString());
    if (reason.empty())
        return false;
    Services().ShowMessage(TBoxKind::Error, "Der Ordner " + folder + " wird nicht " + verb + ": " +
                                                reason +
                                                ".\r\nBitte wählen sie einen anderen Ordner.");
    return true;
}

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
    if (PublishFolderRefused(folder, clear ? "geleert" : "beschrieben"))
        return;
    // The merchant's files go to the trash, where a mistake can be undone. Where no trash can be
    // had, the build deletes them for good, and only after the merchant has agreed to that.
    const std::string trash = clear ? TrashFolderFor(folder) : std::string();
    if (clear && trash.empty() && FolderHasEntries(folder) &&
        !Services().ShowMessage(TBoxKind::Confirmation,
                                "Für den Ordner " + folder +
                                    " gibt es keinen Papierkorb: seine Dateien werden "
                                    "endgültig gelöscht und lassen sich nicht "
                                    "wiederherstellen.\r\nMöchten sie sie trotzdem löschen?",
                                TDefaultButton::No))
        return;
    ClearOutputFolder = clear ? 1 : 0;
    DataModul->PostAll();
    // A trash inside the folder itself is never emptied with it.
    if (!trash.empty() && !MoveContentsToTrash(folder, trash))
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
    const std::string folder = WithSlash(chosen);
    if (PublishFolderRefused(folder, "hochgeladen"))
        return;
    UploadDir = folder;
    Button3Click();
}
