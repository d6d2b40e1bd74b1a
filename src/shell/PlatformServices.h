#pragma once

#include <functional>
#include <memory>
#include <string>

// The kinds of message box: confirmations and warnings ask "Ja" and "Nein", errors and
// information show "OK".
enum class TBoxKind { Confirmation, Warning, Error, Information };

// What the program asks of the desktop: message boxes and opening an address (web page, mail,
// file). The windowed program installs the desktop's own; tests install one that answers itself.
class TPlatformServices {
public:
    virtual ~TPlatformServices() = default;
    // Shows the text; true only when the user chose "Ja" (always true for errors and information).
    virtual bool ShowMessage(TBoxKind kind, const std::string& text) = 0;
    // Hands the address to the desktop's opener; the result is ignored.
    virtual void OpenUrl(const std::string& url) = 0;
    // A folder chooser with the title and the initial folder that lets the user make a new
    // folder. Returns the chosen folder, or "" when the user cancels (always "" here).
    virtual std::string ChooseFolder(const std::string& /*title*/,
                                     const std::string& /*initialFolder*/) {
        return {};
    }
};

// The installed services; until something is installed every question is answered "Nein" and
// nothing is opened.
TPlatformServices& Services();

// Installs new services and hands back the previous ones.
std::unique_ptr<TPlatformServices> SetServices(std::unique_ptr<TPlatformServices> services);

// Runs a command and shows any exception it raises in an error box (the application's error
// display), so that no exception leaves a slot. Returns false when the command raised.
bool RunShowingErrors(const std::function<void()>& command);
