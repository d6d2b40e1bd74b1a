#include "data/DbErrors.h"
#include "data/Table.h"
#include "data/TableEngine.h"

#include <sqlite3.h>

// Operations on the table's whole file rather than on the rows its cursor shows.

std::int64_t TTable::MaxFieldValue(const std::string& fieldName) const {
    checkActive();
    zvsql::Statement st(engine_->db,
                        "SELECT MAX(" + columnFor(fieldName) + ") FROM " + engine_->sqlName);
    std::int64_t highest = st.step() ? st.columnInt64(0) : 0;
    st.reset();
    return highest;
}

bool TTable::InTransaction() const {
    return Active() && sqlite3_get_autocommit(engine_->db.handle()) == 0;
}

void TTable::StartTransaction() {
    checkWritable();
    if (InTransaction())
        throw EDatabaseError(Name() + ": A transaction is already active");
    engine_->db.exec("BEGIN IMMEDIATE");
}

void TTable::Commit() {
    checkActive();
    if (!InTransaction())
        throw EDatabaseError(Name() + ": No transaction is active");
    engine_->db.exec("COMMIT");
}

void TTable::Rollback() {
    checkActive();
    if (!InTransaction())
        throw EDatabaseError(Name() + ": No transaction is active");
    Cancel();
    engine_->db.exec("ROLLBACK");
    std::int64_t keep = currentRowid();
    int oldPos = pos_;
    requery();
    int pos = indexOf(keep);
    moveTo(pos >= 0 ? pos : oldPos);
    eof_ = bof_ = rows_.empty();
    notify(TDataEvent::DataSetChange);
}
