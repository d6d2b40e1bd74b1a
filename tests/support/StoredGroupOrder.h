#pragma once

#include "data/Table.h"

#include <map>
#include <string>
#include <utility>

// Id -> (Sindex, Level) of every group in a data folder's groups file.
using TGroupOrder = std::map<int, std::pair<int, int>>;

// Reads the groups file through a table object of its own.
inline TGroupOrder StoredGroupOrder(const std::string& dataDir) {
    TTable check;
    check.SetDatabaseName(dataDir);
    check.SetTableName("groups");
    check.Open();
    TGroupOrder order;
    for (check.First(); !check.Eof(); check.Next())
        order[check.FieldByName("Id").AsInteger()] = {check.FieldByName("Sindex").AsInteger(),
                                                      check.FieldByName("Level").AsInteger()};
    return order;
}
