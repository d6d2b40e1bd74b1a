#pragma once

#include "data/Component.h"
#include "data/Field.h"
#include "data/Filter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
// UpdateRecord: the table is about to post; a control that holds text it has not written yet
// raises an error there, so that the post fails and the text stays.
enum class TDataEvent { DataSetChange, Scroll, RecordChange, StateChange, UpdateRecord };
using TBookmark = std::int64_t;

// A cursor over one table file: the rows that pass its filter in the order of its index, a
// current record with an edit buffer, the states browse, edit and insert, and data events.
// Field objects added before opening are persistent; without them the fields come from the file.
class TTable : public TComponent, public TFieldSource {
public:
    using Handler = std::function<void(TTable&)>;
    using DataLink = std::function<void(TDataEvent)>;

    explicit TTable(std::string name = {});
    ~TTable() override;
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // Where the table is: folder + file name ("groups.DB", "shipping").
    const std::string& DatabaseName() const { return folder_; }
    void SetDatabaseName(const std::string& folder);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The file is kept readable by its owner only (mode 0600) whenever it is written.
    void SetOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }
    bool OwnerOnly() const { return ownerOnly_; }
    std::string FilePath() const;

    // Persistent fields; a calculated field is computed by OnCalcFields per record read.
    TField* AddField(const std::string& name, TFieldType type, int size = 0,
                     TFieldKind kind = TFieldKind::fkData);
    TField* FindField(const std::string& name) const;
    TField& FieldByName(const std::string& name) const;
    const std::vector<std::unique_ptr<TField>>& Fields() const { return fields_; }

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    std::string TableTypeName() const;

    // Reading order and filter.
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    // Text keys of the index in the order a German reader expects (CompareGerman), instead of
    // byte order. Set before the table opens.
    void SetGermanOrder(bool on) { germanOrder_ = on; }
    const std::string& Filter() const { return filterText_; }
    void SetFilter(const std::string& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);

    // Navigation over the filtered set.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const;
    bool IsEmpty() const;
    int RecNo() const { return pos_ + 1; }
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    bool Locate(const std::string& fieldName, int value);
    // The highest value of an integer field over the whole file, whatever the filter (0 when
    // the file holds none).
    std::int64_t MaxFieldValue(const std::string& fieldName) const;
    void Refresh();
    // Runs `read`, which may move the cursor and read records, also while a record is edited or
    // inserted: the state, the record being edited and the position are put aside and restored
    // afterwards, also when `read` raises. `read` must change no data.
    void ReadAside(const std::function<void()>& read);
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Removes every record at once; needs exclusive access.
    void EmptyTable();
    // Groups many changes into one transaction on the table's file (far faster than one per
    // post). Other objects see the changes only after Commit; Close without Commit rolls back.
    void StartTransaction();
    void Commit();
    void Rollback();

    // Events.
    Handler OnNewRecord;
    Handler BeforePost;
    Handler BeforeDelete;
    Handler AfterScroll;
    Handler OnCalcFields;

    // Data-aware controls register here; events are held back while controls are disabled.
    int AddDataLink(DataLink link);
    void RemoveDataLink(int id);

    const TValue& FieldValue(const TField& field) const override;
    void SetFieldValue(TField& field, TValue value) override;

    // The engine's state of an open table (defined inside the engine only).
    struct Engine;

private:
    void checkActive() const;
    void checkInactive() const;
    void checkWritable() const;
    void checkBrowseMode();
    void bindFields();
    void requery();
    void applyReadOrder();
    void changeFilter(const std::function<void()>& change);
    int indexOf(std::int64_t rowid) const;
    // Puts a row just written by this object into the row list at its place in the reading
    // order (or takes it out when the filter no longer passes it); returns its position, -1
    // when it is not in the list, kRowListStale when the list must be read again.
    static constexpr int kRowListStale = -2;
    int placePostedRow(std::int64_t rowid, bool inserted);
    bool passesFilter(std::int64_t rowid) const;
    std::optional<std::int64_t> nextInReadOrder(std::int64_t rowid) const;
    std::int64_t currentRowid() const;
    std::string whereClause(std::vector<std::int64_t>& values) const;
    void loadRecord();
    void readBlock(int pos);
    void forgetReadRecords();
    void clearBuffer();
    void calculate();
    void scrolled();
    void moveTo(int pos);
    void beginInsert(bool append);
    std::int64_t writeRecord();
    [[noreturn]] void raiseRuleViolation() const;
    void finishOpen();
    void notify(TDataEvent event);
    void protectFile() const;
    std::string columnFor(const std::string& fieldName) const;
    std::string orderClause() const;
    // A key column as the reading order compares it.
    std::string orderedColumn(const std::string& column) const;

    std::string folder_;
    std::string tableName_;
    bool readOnly_ = false;
    bool ownerOnly_ = false;
    std::string indexName_;
    bool germanOrder_ = false;
    std::string filterText_;
    TFilterExpr filterExpr_;
    bool filtered_ = false;

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TValue> buffer_;
    std::vector<bool> changed_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::int64_t> rows_;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool calculating_ = false;
    bool autoFields_ = false;
    TDataSetState state_ = TDataSetState::dsInactive;

    int disableCount_ = 0;
    bool eventPending_ = false;
    int nextLinkId_ = 1;
    std::vector<std::pair<int, DataLink>> links_;
};
