#include "TempProject.h"

#include "data/DbErrors.h"
#include "data/Table.h"

#include <gtest/gtest.h>

namespace {

TEST(TableEngine, FileNamesMatchWithoutRegardToCase) {
    TempProject project;
    for (const char* name : {"groups.DB", "groups.db", "GROUPS", "shipping", "shipping.db"}) {
        TTable table;
        table.SetDatabaseName(project.dataDir());
        table.SetTableName(name);
        EXPECT_NO_THROW(table.Open()) << name;
    }
}

} // namespace
