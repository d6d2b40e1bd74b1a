#include "pages/controls/DataSource.h"

#include "data/Table.h"

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() {
    if (Table)
        Table->RemoveDataLink(LinkId);
}

void TDataSource::SetDataSet(TTable* table) {
    if (table == Table)
        return;
    if (Table)
        Table->RemoveDataLink(LinkId);
    Table = table;
    if (Table)
        LinkId = Table->AddDataLink([this](TDataEvent e) { Dispatch(static_cast<int>(e)); });
    emit DataSetChanged();
}

bool TDataSource::Active() const {
    return Table && Table->Active();
}

TField* TDataSource::FindField(const QString& name) const {
    return Active() ? Table->FindField(name.toStdString()) : nullptr;
}

bool TDataSource::Edit() {
    if (!Active())
        return false;
    if (Table->State() == TDataSetState::dsBrowse)
        Table->Edit();
    return true;
}

void TDataSource::ReadQuietly(const std::function<void()>& read) {
    if (!Active())
        return;
    ++Quiet;
    Table->DisableControls();
    try {
        read();
    } catch (...) {
        Table->EnableControls();
        --Quiet;
        throw;
    }
    // Enabling reports the held-back moves as one change of contents; the cursor is back and
    // nothing changed, so this source ignores it.
    Table->EnableControls();
    --Quiet;
}

void TDataSource::Dispatch(int event) {
    if (Quiet > 0)
        return;
    switch (static_cast<TDataEvent>(event)) {
    case TDataEvent::DataSetChange:
        emit DataSetChanged();
        break;
    case TDataEvent::Scroll:
        emit Scrolled();
        break;
    case TDataEvent::RecordChange:
        emit RecordChanged();
        break;
    case TDataEvent::StateChange:
        emit StateChanged();
        break;
    }
}
