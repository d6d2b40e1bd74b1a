#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TField;
class TTable;

// The link between one table object and the data-aware controls of a page that show it: it
// turns the table's data events into signals, puts the table into edit state when a control
// changes a field, and lets a grid read rows by moving the cursor without the other controls
// noticing.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    // Binds the table (nullptr unbinds); the controls are told as by a change of contents.
    void SetDataSet(TTable* table);
    TTable* DataSet() const { return Table; }
    // True when a table is bound and open.
    bool Active() const;
    // The field of that name (without regard to case), or nullptr while inactive or unknown.
    TField* FindField(const QString& name) const;
    // Puts a browsing table into edit state before a control writes a field. Raises what the
    // table raises (a read-only table); false when no table is open.
    bool Edit();
    // Runs `read`, which may move the cursor, with the table's events held back and ignored by
    // this source's controls; the cursor must be back where it was when `read` returns.
    void ReadQuietly(const std::function<void()>& read);

signals:
    // The rows changed (open, close, post, delete, filter, order, refresh).
    void DataSetChanged();
    // The current record moved.
    void Scrolled();
    // A field value of the current record changed.
    void RecordChanged();
    // Browse, edit or insert state changed.
    void StateChanged();

private:
    void Dispatch(int event);

    TTable* Table = nullptr;
    int LinkId = 0;
    int Quiet = 0;
};
