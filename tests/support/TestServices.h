#pragma once

#include "platform/PlatformServices.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Stands in for the user at the platform boundary: records every message box, file or folder
// dialog and address handed to the desktop, answers questions from a list (then with
// `DefaultAnswer`) and dialogs from lists of paths (then by cancelling; an empty path also
// cancels).
class TAnsweringServices : public TPlatformServices {
public:
    struct TShown {
        TBoxKind Kind;
        std::string Text;
        TDefaultButton Default = TDefaultButton::Yes;
    };

    bool ShowMessage(TBoxKind kind, const std::string& text,
                     TDefaultButton defaultButton = TDefaultButton::Yes) override;
    void OpenUrl(const std::string& url) override { Opened.push_back(url); }
    std::string OpenFileName(const TFileDialogOptions& options) override;
    std::string SaveFileName(const TFileDialogOptions& options) override;
    // Answers a folder chooser from `Folders` ("" is a cancel; cancels when the list is empty).
    std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override;

    struct TDialog {
        bool Save;
        TFileDialogOptions Options;
    };

    // Runs while a box is shown, before it is answered, as the user's wait would.
    std::function<void(const TShown&)> WhileShown;
    std::deque<bool> Answers;
    bool DefaultAnswer = false;
    std::vector<TShown> Shown;
    std::vector<std::string> Opened;
    struct TFolderRequest {
        std::string Title;
        std::string InitialFolder;
    };
    std::deque<std::string> Folders;
    std::vector<TFolderRequest> FolderRequests;
    std::deque<std::string> FileAnswers;
    std::vector<TDialog> Dialogs;

private:
    std::string AnswerDialog(bool save, const TFileDialogOptions& options);
};

// Installs a fresh answering service and returns it (owned by the installed services).
TAnsweringServices& InstallAnsweringServices();
