#include "data/DataSource.h"

#include <algorithm>

TDataSource::TDataSource(std::string name) : TComponent(std::move(name)) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    while (!links_.empty())
        links_.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TTable* table) {
    if (table == dataSet_)
        return;
    if (dataSet_)
        dataSet_->RemoveDataLink(tableLink_);
    dataSet_ = table;
    tableLink_ = table ? table->AddDataLink([this](TDataEvent e) { dataEvent(e); }) : 0;
    // Every link sees the new table: activation changes, or a change of contents.
    forEachLink([](TDataLink* link) {
        bool wasActive = link->Active();
        link->updateActive();
        if (wasActive && link->Active())
            link->DataSetChanged();
    });
}

void TDataSource::forEachLink(const std::function<void(TDataLink*)>& action) {
    // A link may leave the source (or another may join) while the links are told.
    auto links = links_;
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            action(link);
}

TDataSetState TDataSource::State() const {
    return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::addLink(TDataLink* link) {
    links_.push_back(link);
}

void TDataSource::removeLink(TDataLink* link) {
    std::erase(links_, link);
}

void TDataSource::dataEvent(TDataEvent event) {
    forEachLink([event](TDataLink* link) { link->dataEvent(event); });
}

TDataLink::~TDataLink() {
    if (dataSource_)
        dataSource_->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    updateActive();
}

TTable* TDataLink::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDataLink::updateActive() {
    TTable* table = DataSet();
    bool active = table && table->Active();
    if (active == active_)
        return;
    active_ = active;
    ActiveChanged();
}

void TDataLink::dataEvent(TDataEvent event) {
    // Opening and closing the table arrive as a change of its contents.
    TTable* table = DataSet();
    if ((table && table->Active()) != active_)
        return updateActive();
    if (!active_)
        return;
    switch (event) {
    case TDataEvent::DataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::Scroll:
        DataSetScrolled();
        break;
    case TDataEvent::RecordChange:
        RecordChanged();
        break;
    case TDataEvent::UpdateRecord:
        UpdateData();
        break;
    case TDataEvent::StateChange:
        EditingChanged();
        break;
    }
}
