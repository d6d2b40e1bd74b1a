#pragma once

#include "data/Value.h"

#include <functional>
#include <string>

// A rule of a table file that the engine refused a record for: a unique key, a required field, a
// check (a length limit, say) or a trigger of the file, with the field it concerns when the
// engine names one.
struct TRuleViolation {
    enum class TKind { Unique, Required, TooLong, Check, Refused };
    TKind Kind;
    std::string Field; // the column the engine named, or empty
    std::string Rule;  // the engine's text of a check
};

// Reads the engine's message of a refused record ("UNIQUE constraint failed: content.Id");
// `isColumn` tells the table's column names, so that a check can be tied to the column it
// names. A message of no known form is a trigger's own text (Refused).
TRuleViolation ParseRuleViolation(const std::string& engineMessage,
                                  const std::function<bool(const std::string&)>& isColumn);

// The German text shown for a refused record of table `table`: the rule, the field and the value
// it was refused for (an empty value, a long text shortened, a picture as such).
std::string RuleViolationText(const TRuleViolation& violation, const std::string& table,
                              const std::string& fieldName, const TValue* value);
