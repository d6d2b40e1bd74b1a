#pragma once

#include <map>
#include <string>

// A recognisable state of a project's tables: the company in `options`, the names of the groups
// and of the articles all begin with one marker ("alt", "neu"), and the articles' number depends
// on it. A mix of two states is seen at once.
struct TDataState {
    std::string Company;
    int Groups = 0;
    int Items = 0;
    // True when every table carries `marker` and holds the rows WriteDataState gave it.
    bool Is(const std::string& marker, int items) const;
};

// Writes the state `marker` with `items` articles (each with about `infoBytes` of text) straight
// into the table files of `dataDir`; the tables must be closed.
void WriteDataState(const std::string& dataDir, const std::string& marker, int items,
                    int infoBytes = 100);

// Reads the state back; a table whose rows do not all carry the company's marker counts -1.
TDataState ReadDataState(const std::string& dataDir);

// Every file below `folder` with its bytes, by path relative to it.
std::map<std::string, std::string> FolderSnapshot(const std::string& folder);
