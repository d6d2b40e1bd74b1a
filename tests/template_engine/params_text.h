#pragma once
// A parameter list as text for test expectations: "name=value|name=value".
#include <string>

#include "template_engine/string_parameters.h"

namespace zv::te::test {

inline std::string Describe(const TStringParameters& params) {
    std::string s;
    for (const auto& r : params.Records())
        s += (s.empty() ? "" : "|") + r.Name + "=" + r.Value;
    return s;
}

} // namespace zv::te::test
