#include "data/Query.h"

#include "data/DbErrors.h"
#include "data/LocalSql.h"
#include "data/Sqlite.h"
#include "data/TableEngine.h"
#include "data/TableFile.h"

#include <filesystem>
#include <optional>

TQuery::TQuery(std::string name) : TComponent(std::move(name)) {}

TQuery::~TQuery() = default;

void TQuery::SetDatabaseName(const std::string& folder) {
    Close();
    folder_ = folder;
}

void TQuery::Open() {
    run(true);
}

void TQuery::ExecSQL() {
    run(false);
}

void TQuery::Close() {
    active_ = false;
    fields_.clear();
    rows_.clear();
    pos_ = 0;
}

void TQuery::run(bool wantRows) {
    Close();
    TLocalStatement statement = RecognizeLocalSql(SQL);
    if (statement.returnsRows != wantRows)
        throw EDatabaseError(wantRows ? "Query returns no result set"
                                      : "Query returns a result set");
    std::string path = TableFile::Resolve(folder_, statement.table);
    if (!std::filesystem::is_regular_file(path))
        RaiseEngineError(EngineCode::NoSuchTable, "Table: " + path);
    zvsql::Database db(path, wantRows ? zvsql::OpenMode::ReadOnly : zvsql::OpenMode::ReadWrite);
    std::optional<zvsql::Transaction> transaction;
    if (!wantRows) {
        transaction.emplace(db);
        TableSchema::RememberHighestRowid(db, zvsql::quoteIdent(statement.table));
    }
    zvsql::Statement st(db, statement.sql);
    for (size_t i = 0; i < statement.values.size(); ++i)
        st.bind(static_cast<int>(i) + 1, statement.values[i]);
    for (int c = 0; wantRows && c < st.columnCount(); ++c)
        fields_.push_back(std::make_unique<TField>(*this, st.columnName(c), TFieldType::ftUnknown,
                                                   0, TFieldKind::fkData, c));
    while (st.step()) {
        std::vector<TValue> row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.push_back(st.column(c));
        rows_.push_back(std::move(row));
    }
    if (transaction)
        transaction->commit();
    active_ = wantRows;
}

TField* TQuery::FindField(const std::string& name) const {
    return FindFieldIn(fields_, name);
}

TField& TQuery::FieldByName(const std::string& name) const {
    return FieldByNameIn(fields_, name, Name());
}

int TQuery::RecordCount() const {
    return static_cast<int>(rows_.size());
}

bool TQuery::Eof() const {
    return pos_ >= rows_.size();
}

void TQuery::First() {
    pos_ = 0;
}

void TQuery::Next() {
    if (pos_ < rows_.size())
        ++pos_;
}

const TValue& TQuery::FieldValue(const TField& field) const {
    static const TValue empty;
    if (pos_ >= rows_.size())
        return empty;
    return rows_[pos_][field.Index()];
}

void TQuery::SetFieldValue(TField& field, TValue) {
    throw EDatabaseError(Name() + ": Field '" + field.FieldName() + "' cannot be modified");
}
