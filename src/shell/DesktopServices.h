#pragma once

#include "shell/PlatformServices.h"

// The desktop's own services: message boxes with the German buttons "Ja", "Nein" and "OK", the
// desktop's opener for addresses, and its folder chooser.
class TDesktopServices : public TPlatformServices {
public:
    bool ShowMessage(TBoxKind kind, const std::string& text) override;
    void OpenUrl(const std::string& url) override;
    std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override;
};
