#pragma once

#include "MainWindowFixture.h"

#include <string>
#include <vector>

// The main window with the FTP settings under the test's control and the texts of the message
// boxes at hand.
class TPublishWindowTest : public TMainWindowTest {
protected:
    // Sets table ftp; a negative port leaves the port empty.
    void SetFtp(const std::string& host, int port, const std::string& password,
                const std::string& directory) {
        DataModul->ftp->Edit();
        DataModul->ftpHost->SetAsString(host);
        if (port >= 0)
            DataModul->ftpPort->SetAsInteger(port);
        else
            DataModul->ftpPort->Clear();
        DataModul->ftpUsername->SetAsString("kunde");
        DataModul->ftpPassword->SetAsString(password);
        DataModul->ftpDirectory->SetAsString(directory);
        DataModul->ftpPassiv->SetAsBoolean(true);
        DataModul->ftp->Post();
    }

    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : Answers->Shown)
            texts.push_back(shown.Text);
        return texts;
    }
};
