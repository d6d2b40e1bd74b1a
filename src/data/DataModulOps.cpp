#include "data/DataModul.h"

#include "data/Globals.h"
#include "data/LogData.h"

#include <exception>
#include <typeinfo>

namespace {

// Shows the hourglass while alive and the normal cursor on every way out.
class BusyCursor {
public:
    explicit BusyCursor(const std::function<void(bool)>& hook) : hook_(hook) {
        if (hook_)
            hook_(true);
    }
    ~BusyCursor() {
        if (hook_)
            hook_(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    const std::function<void(bool)>& hook_;
};

std::string dataFolder() {
    return ProjectDir + "data/";
}

} // namespace

std::vector<TTable*> TDataModul::plainTables() const {
    std::vector<TTable*> tables;
    for (const auto& member : members_)
        if (typeid(*member) == typeid(TTable))
            tables.push_back(static_cast<TTable*>(member.get()));
    return tables;
}

void TDataModul::OpenAll() {
    for (const auto& member : members_) {
        if (typeid(*member) == typeid(TTable)) {
            auto* table = static_cast<TTable*>(member.get());
            table->Close();
            table->SetDatabaseName(dataFolder());
        } else if (typeid(*member) == typeid(TQuery)) {
            auto* query = static_cast<TQuery*>(member.get());
            query->Close();
            query->SetDatabaseName(dataFolder());
        }
    }
    for (TTable* table : {options, ftp, groups, groupslook, attributs})
        table->Open();
}

void TDataModul::PostAll() {
    std::exception_ptr failure;
    const TTable* failedTable = nullptr;
    const auto keepFirst = [&failure, &failedTable](const TTable* table) {
        if (!failure) {
            failure = std::current_exception();
            failedTable = table;
        }
    };
    for (TTable* table : plainTables()) {
        TDataSetState state = table->State();
        if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
            continue;
        try {
            table->Post();
        } catch (...) {
            // The table keeps its state and edits; the other tables are still posted.
            keepFirst(table);
        }
    }
    try {
        if (OnRenumberGroups)
            OnRenumberGroups();
    } catch (...) {
        keepFirst(nullptr);
    }
    if (!failure)
        return;
    // Logged here, once, whichever window shows the message. A rule's message names the value,
    // which for the FTP access table is a secret: there only the table is named.
    const std::string why = FailureText(failure);
    if (failedTable && failedTable->OwnerOnly())
        qCWarning(lcData, "Speichern der Tabelle %s gescheitert", failedTable->TableName().c_str());
    else
        qCWarning(lcData, "Speichern gescheitert%s%s: %s", failedTable ? " in der Tabelle " : "",
                  failedTable ? failedTable->TableName().c_str() : "", why.c_str());
    std::rethrow_exception(failure);
}

void TDataModul::CloseAll() {
    for (const auto& member : members_) {
        if (typeid(*member) == typeid(TTable))
            static_cast<TTable*>(member.get())->Close();
        else if (typeid(*member) == typeid(TQuery))
            static_cast<TQuery*>(member.get())->Close();
    }
}

void TDataModul::ReindexAll() {
    BusyCursor busy(OnBusyCursor);
    TablePack1->Close();
    TablePack1->SetDatabaseName(dataFolder());
    for (TTable* table : plainTables()) {
        TablePack1->SetTableName(table->TableName());
        TablePack1->Open();
        try {
            TablePack1->Pack();
        } catch (...) {
            TablePack1->Close();
            throw;
        }
        TablePack1->Close();
    }
}

void TDataModul::EmptyGroupsAndItems() {
    CloseAll();
    try {
        items->EmptyTable();
        groups->EmptyTable();
        ReindexAll();
    } catch (...) {
        OpenAll();
        throw;
    }
    OpenAll();
}
