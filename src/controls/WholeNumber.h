#pragma once

#include <QValidator>
#include <functional>

class TField;

// Lets only a whole number be typed that the field can hold: digits with an optional leading
// minus, within the range of the field's type (16 or 32 bits). A text whose value lies outside
// that range cannot be entered. The field is asked for on every check, so the range follows the
// table when it is opened later.
class TWholeNumberValidator : public QValidator {
public:
    TWholeNumberValidator(std::function<TField*()> field, QObject* parent);
    State validate(QString& text, int& pos) const override;
    // The smallest and largest value of the field's type (32-bit without a field).
    static std::pair<long long, long long> RangeOf(const TField* field);

private:
    std::function<TField*()> Field;
};
