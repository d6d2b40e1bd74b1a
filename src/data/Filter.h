#pragma once

#include "data/DbErrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A filter text whose brackets nest deeper than a filter may.
class EFilterTooDeep : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A filter text parsed into equality tests joined by AND and OR with brackets:
// "parent = -1 OR parent = 7 OR group1 = 7", "startpage = True", "(a = 1) AND (b = 2)".
// Values are integers, True or False and are bound, never pasted into SQL.
class TFilterExpr {
public:
    struct Node;

    // Brackets may nest this deep (the database's own parser takes little more); deeper text is
    // refused before it can exhaust the stack.
    static constexpr int kMaxNesting = 20;

    // Parses the text; throws EDatabaseError for any text outside these forms, and its
    // subclass EFilterTooDeep for brackets nested deeper than kMaxNesting.
    static TFilterExpr Parse(const std::string& text);

    // The WHERE clause with "?" for each value; columnFor maps a field name to its quoted column
    // (and throws for an unknown field).
    std::string ToSql(const std::function<std::string(const std::string&)>& columnFor,
                      std::vector<std::int64_t>& values) const;

    bool Empty() const { return root_ == nullptr; }

private:
    std::shared_ptr<const Node> root_;
};
