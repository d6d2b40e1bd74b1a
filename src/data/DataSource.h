#pragma once

#include "data/Component.h"
#include "data/Table.h"

#include <functional>
#include <vector>

class TDataLink;

// Connects data-aware controls to a table object: it passes the table's data events on to the
// links of its controls and tells them when the table opens, closes or is exchanged.
// The table must outlive the data source, or be unset from it first.
class TDataSource : public TComponent {
public:
    explicit TDataSource(std::string name = {});
    // Every link still attached loses its data source (and so becomes inactive).
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TTable* DataSet() const { return dataSet_; }
    void SetDataSet(TTable* table);
    // The table's state; dsInactive without a table.
    TDataSetState State() const;

private:
    friend class TDataLink;
    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    void dataEvent(TDataEvent event);
    void forEachLink(const std::function<void(TDataLink*)>& action);

    TTable* dataSet_ = nullptr;
    int tableLink_ = 0;
    std::vector<TDataLink*> links_;
};

// What a data-aware control holds: its data source and the reactions to the table's events.
// A link is active while its data source has a table and that table is open. The default
// handling of a move of the current record and of a layout change is DataSetChanged.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    // Attaches the link to another data source (or none); ActiveChanged runs when that changes
    // whether the link is active.
    void SetDataSource(TDataSource* source);
    // The data source's table, or nullptr.
    TTable* DataSet() const;
    bool Active() const { return active_; }
    // Set for the link of a visible control (a tree, an edit); informational.
    bool VisualControl = false;

protected:
    virtual void ActiveChanged() {}
    // The contents of the table changed (post, delete, cancel, refresh, filter, ...).
    virtual void DataSetChanged() {}
    // The current record moved.
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    // A field value of the current record changed.
    virtual void RecordChanged() {}
    // The table went into or out of edit or insert state.
    virtual void EditingChanged() {}
    // The table is about to post: a control whose text is not in the record yet raises an error
    // (the post fails and the text stays).
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void updateActive();
    void dataEvent(TDataEvent event);

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
};
