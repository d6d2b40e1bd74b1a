#include "controls/WholeNumber.h"

#include "data/Field.h"

#include <QRegularExpression>
#include <limits>

TWholeNumberValidator::TWholeNumberValidator(std::function<TField*()> field, QObject* parent)
    : QValidator(parent), Field(std::move(field)) {}

std::pair<long long, long long> TWholeNumberValidator::RangeOf(const TField* field) {
    if (field && field->DataType() == TFieldType::ftSmallint)
        return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

QValidator::State TWholeNumberValidator::validate(QString& text, int&) const {
    static const QRegularExpression shape("^-?[0-9]*$");
    if (!shape.match(text).hasMatch())
        return Invalid;
    QString digits = text.startsWith('-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return Intermediate;
    auto [low, high] = RangeOf(Field ? Field() : nullptr);
    if (text.startsWith('-') && low >= 0)
        return Invalid;
    bool ok = false;
    long long value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return Invalid;
    return Acceptable;
}
