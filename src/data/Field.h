#pragma once

#include "data/Value.h"

#include <memory>
#include <string>
#include <vector>

enum class TFieldType {
    ftUnknown,
    ftInteger,
    ftSmallint,
    ftFloat,
    ftBoolean,
    ftString,
    ftMemo,
    ftGraphic
};
enum class TFieldKind { fkData, fkCalculated };

class TField;

// What a field object reads and writes through: the current record of a table or query.
class TFieldSource {
public:
    virtual ~TFieldSource() = default;
    virtual const TValue& FieldValue(const TField& field) const = 0;
    virtual void SetFieldValue(TField& field, TValue value) = 0;
};

// A field of a table or query: typed access to one value of the current record.
// Empty values read as 0, 0.0, "" and false.
class TField {
public:
    TField(TFieldSource& source, std::string name, TFieldType type, int size, TFieldKind kind,
           int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ == TFieldKind::fkCalculated; }
    int Index() const { return index_; }

    bool IsNull() const;
    int AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    bool AsBoolean() const;
    std::string AsBlob() const;
    const TValue& Value() const;
    std::string DisplayText() const;

    void SetAsInteger(int value);
    void SetAsFloat(double value);
    void SetAsString(const std::string& value);
    void SetAsBoolean(bool value);
    void SetAsBlob(const std::string& bytes);
    void Clear();

    std::string DisplayFormat; // e.g. "0.00" for float fields
    std::string EditFormat;

    // Used by the table when it binds the field to the file's column.
    void BindType(TFieldType type, int size);

private:
    void store(TValue value);

    TFieldSource& source_;
    std::string name_;
    TFieldType type_;
    int size_;
    TFieldKind kind_;
    int index_;
};

// The field of the list whose name matches without regard to case, or nullptr.
TField* FindFieldIn(const std::vector<std::unique_ptr<TField>>& fields, const std::string& name);
// The same, raising EDatabaseError "<owner>: Field '<name>' not found" when there is none.
TField& FieldByNameIn(const std::vector<std::unique_ptr<TField>>& fields, const std::string& name,
                      const std::string& owner);

// Formats a number by a display format of the form "0", "0.00", "#,##0.00" (full stop decimal);
// an empty format gives the general number format with 15 significant digits.
std::string FormatFloat(const std::string& format, double value);

// The shortest text that reads back as the same double ("116", "0.1"), always with a full stop.
std::string FloatToStr(double value);
