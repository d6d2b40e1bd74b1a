#pragma once

#include "shell/PlatformServices.h"

#include <deque>
#include <string>
#include <vector>

// Stands in for the user at the platform boundary: records every message box and every address
// handed to the desktop, and answers questions from a list (then with `DefaultAnswer`).
class TAnsweringServices : public TPlatformServices {
public:
    struct TShown {
        TBoxKind Kind;
        std::string Text;
    };

    bool ShowMessage(TBoxKind kind, const std::string& text) override;
    void OpenUrl(const std::string& url) override { Opened.push_back(url); }
    // Answers a folder chooser from `Folders` ("" is a cancel; cancels when the list is empty).
    std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override;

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
};

// Installs a fresh answering service and returns it (owned by the installed services).
TAnsweringServices& InstallAnsweringServices();
