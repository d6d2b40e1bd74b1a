#include "pages/controls/FieldBinding.h"

#include "data/Field.h"
#include "data/Table.h"
#include "shell/PlatformServices.h"

#include <QRegularExpression>

void TFieldBinding::Bind(QObject* control, TDataSource* source, const QString& fieldName,
                         const std::function<void()>& refresh) {
    Src = source;
    Name = fieldName;
    auto echoFree = [this, refresh] {
        if (!InWrite)
            refresh();
    };
    QObject::connect(source, &TDataSource::DataSetChanged, control, refresh);
    QObject::connect(source, &TDataSource::Scrolled, control, refresh);
    QObject::connect(source, &TDataSource::StateChanged, control, echoFree);
    QObject::connect(source, &TDataSource::RecordChanged, control, echoFree);
    refresh();
}

TField* TFieldBinding::Field() const {
    return Src ? Src->FindField(Name) : nullptr;
}

bool TFieldBinding::CanModify() const {
    TField* field = Field();
    return field && !field->Calculated() && !Src->DataSet()->ReadOnly();
}

bool TFieldBinding::Write(const std::function<void(TField&)>& write) {
    if (!Field())
        return false;
    InWrite = true;
    bool ok = RunShowingErrors([&] {
        Src->Edit();
        if (TField* field = Field())
            write(*field);
    });
    InWrite = false;
    return ok;
}

namespace FieldText {

QString Display(const TField& field) {
    return QString::fromStdString(field.DisplayText());
}

bool IsFloat(const TField& field) {
    return field.DataType() == TFieldType::ftFloat;
}

bool IsInteger(const TField& field) {
    return field.DataType() == TFieldType::ftInteger || field.DataType() == TFieldType::ftSmallint;
}

void Store(TField& field, const QString& text) {
    if (!IsFloat(field) && !IsInteger(field))
        return field.SetAsString(text.toStdString());
    QString plain = text.trimmed();
    plain.replace(',', '.');
    static const QRegularExpression digit("[0-9]");
    if (!plain.contains(digit))
        return field.Clear();
    if (plain.endsWith('.'))
        plain.chop(1);
    field.SetAsString(plain.toStdString()); // a full stop reads under every locale
}

} // namespace FieldText
