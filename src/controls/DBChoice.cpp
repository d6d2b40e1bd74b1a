#include "controls/DBChoice.h"

#include "data/Field.h"
#include "data/Table.h"
#include "platform/PlatformServices.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        Link.WriteOrReload(
            [&](TField& field) {
                if (field.DataType() == TFieldType::ftBoolean)
                    field.SetAsBoolean(checked);
                else
                    field.SetAsInteger(checked ? 1 : 0);
            },
            [this] { Reload(); });
    });
}

void TDBCheckBox::Bind(TDataSource* source, const QString& fieldName) {
    Link.Bind(source, fieldName, [this] { Reload(); });
}

void TDBCheckBox::Reload() {
    TField* field = Link.Field();
    setEnabled(field != nullptr);
    setChecked(field && !field->IsNull() &&
               (field->DataType() == TFieldType::ftBoolean ? field->AsBoolean()
                                                            : field->AsInteger() == 1));
}

TDBRadioGroup::TDBRadioGroup(const QString& title, const std::vector<TChoice>& choices,
                             QWidget* parent)
    : QGroupBox(title, parent), Choices(choices), Buttons(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (size_t i = 0; i < Choices.size(); ++i) {
        auto* button = new QRadioButton(Choices[i].Caption, this);
        Buttons->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    connect(Buttons, &QButtonGroup::idClicked, this, [this](int id) {
        int value = Choices[static_cast<size_t>(id)].Value;
        Link.WriteOrReload([&](TField& f) { f.SetAsInteger(value); }, [this] { Reload(); });
    });
}

void TDBRadioGroup::Bind(TDataSource* source, const QString& fieldName) {
    Link.Bind(source, fieldName, [this] { Reload(); });
}

int TDBRadioGroup::ItemIndex() const {
    return Buttons->checkedId();
}

void TDBRadioGroup::Reload() {
    TField* field = Link.Field();
    setEnabled(field != nullptr);
    Buttons->setExclusive(false);
    for (QAbstractButton* b : Buttons->buttons())
        b->setChecked(false);
    Buttons->setExclusive(true);
    if (!field || field->IsNull())
        return;
    for (size_t i = 0; i < Choices.size(); ++i)
        if (Choices[i].Value == field->AsInteger())
            Buttons->button(static_cast<int>(i))->setChecked(true);
}

TDBComboBox::TDBComboBox(const std::vector<TChoice>& choices, QWidget* parent)
    : QComboBox(parent), Choices(choices) {
    for (const TChoice& c : Choices)
        addItem(c.Caption, c.Value);
    connect(this, &QComboBox::activated, this, [this](int index) {
        int value = Choices[static_cast<size_t>(index)].Value;
        Link.WriteOrReload([&](TField& f) { f.SetAsInteger(value); }, [this] { Reload(); });
    });
}

void TDBComboBox::Bind(TDataSource* source, const QString& fieldName) {
    Link.Bind(source, fieldName, [this] { Reload(); });
}

void TDBComboBox::Reload() {
    TField* field = Link.Field();
    setEnabled(field != nullptr);
    setCurrentIndex(field && !field->IsNull() ? findData(field->AsInteger()) : -1);
}

TDBLookupBox::TDBLookupBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &TDBLookupBox::Choose);
}

void TDBLookupBox::Bind(TDataSource* source, const QString& fieldName) {
    Link.Bind(source, fieldName, [this] { Reload(); });
}

void TDBLookupBox::SetList(TDataSource* list, const QString& keyField, const QString& listField) {
    KeyField = keyField;
    ListField = listField;
    List.OnDataSetChanged = [this] {
        ListRead = false;
        Loading = true;
        clear(); // the rows may have changed
        Loading = false;
        Reload();
    };
    List.OnScrolled = [] {};
    List.SetDataSource(list);
    Reload();
}

void TDBLookupBox::ReadList() {
    Loading = true;
    clear();
    TField* key = List.FindField(KeyField);
    TField* shown = List.FindField(ListField);
    if (key && shown) {
        TTable& table = *List.DataSet();
        QuietRead(table, [&] {
            if (table.State() != TDataSetState::dsBrowse)
                return;
            TBookmark back = table.GetBookmark();
            for (table.First(); !table.Eof(); table.Next())
                addItem(QString::fromStdString(shown->AsString()), key->AsInteger());
            if (back)
                table.GotoBookmark(back);
        });
    }
    ListRead = true;
    Loading = false;
}

// Without the whole list, the box holds only the row of the key, looked up in the list table;
// with it, the row is added to the list. A key without a row adds nothing.
void TDBLookupBox::ShowKey(int key) {
    TField* keyField = List.FindField(KeyField);
    TField* shown = List.FindField(ListField);
    if (!ListRead)
        clear();
    if (!keyField || !shown || List.DataSet()->State() != TDataSetState::dsBrowse)
        return;
    TTable& table = *List.DataSet();
    QuietRead(table, [&] {
        TBookmark back = table.GetBookmark();
        bool found = table.Locate(KeyField.toStdString(), key);
        if (!found) {
            // The row may have been added through another table object on the same file
            // (the group tree adds groups so): read the list table's rows again.
            table.Refresh();
            found = table.Locate(KeyField.toStdString(), key);
        }
        if (found)
            addItem(QString::fromStdString(shown->AsString()), key);
        if (back)
            table.GotoBookmark(back);
    });
}

void TDBLookupBox::Reload() {
    TField* field = Link.Field();
    setEnabled(field != nullptr);
    Loading = true;
    bool empty = !field || field->IsNull();
    if (empty) {
        if (!ListRead)
            clear();
    } else if (findData(field->AsInteger()) < 0) {
        // A key the box does not hold: a row added since the list was read, or a key that has
        // no row (a deleted group, -1). The list that was read stays, so that it still opens.
        RunShowingErrors([&] { ShowKey(field->AsInteger()); });
    }
    setCurrentIndex(empty ? -1 : findData(field->AsInteger()));
    Loading = false;
}

void TDBLookupBox::Choose(int index) {
    if (Loading || index < 0)
        return;
    int key = itemData(index).toInt();
    Link.WriteOrReload([&](TField& f) { f.SetAsInteger(key); }, [this] { Reload(); });
}

void TDBLookupBox::showPopup() {
    if (List.Active() && List.DataSet()->State() == TDataSetState::dsBrowse)
        RunShowingErrors([this] { List.DataSet()->Refresh(); }); // reads the list again
    if (!ListRead) {
        ReadList();
        Reload();
    }
    QComboBox::showPopup();
}

void TDBLookupBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && AllowClear) {
        if (Link.Write([](TField& f) { f.Clear(); }))
            setCurrentIndex(-1);
        return;
    }
    QComboBox::keyPressEvent(event);
}
