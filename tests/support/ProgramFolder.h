#pragma once

#include <QTemporaryDir>
#include <string>

// A program folder in a temporary folder with a copy of the built project's tables, so that a
// test never changes the build's own program folder.
class TProgramFolder {
public:
    TProgramFolder();
    // The folder, ending in "/".
    std::string Path() const;
    std::string DataDir() const { return Path() + "projekt/data/"; }

private:
    QTemporaryDir Dir;
};
