#include "data/LocalSql.h"

#include "data/DbErrors.h"

#include <charconv>
#include <regex>

namespace {

const char* const kTables =
    "(groups|items|dispatchamount|dispatchweight|dispatchprice|shipping|attributs|hidden|content)";

std::int64_t parseId(const std::string& text, const std::string& statement) {
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        throw EDatabaseError("Unsupported SQL statement: " + statement);
    return v;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TLocalStatement RecognizeLocalSql(const std::string& text) {
    using std::regex;
    static const regex maxId(
        std::string("^\\s*SELECT MAX\\(ID\\) AS mvalue FROM ") + kTables + "\\s*$", regex::icase);
    static const regex clearGroup(
        "^\\s*UPDATE items SET (group1|group2) = NULL WHERE (group1|group2) = (-?[0-9]+)\\s*$",
        regex::icase);
    static const regex deleteItems("^\\s*DELETE FROM items WHERE parent = (-?[0-9]+)\\s*$",
                                   regex::icase);
    static const regex countItems("^\\s*SELECT parent,group1,group2 FROM items WHERE parent = "
                                  "(-?[0-9]+) OR group1 = (-?[0-9]+) OR group2 = (-?[0-9]+)\\s*$",
                                  regex::icase);
    std::smatch m;
    TLocalStatement st;
    if (std::regex_match(text, m, maxId)) {
        st.table = lower(m[1]);
        st.sql = "SELECT MAX(\"Id\") AS mvalue FROM \"" + st.table + "\"";
        st.returnsRows = true;
    } else if (std::regex_match(text, m, clearGroup) && lower(m[1]) == lower(m[2])) {
        std::string col = lower(m[1]) == "group1" ? "\"Group1\"" : "\"Group2\"";
        st.table = "items";
        st.sql = "UPDATE items SET " + col + " = NULL WHERE " + col + " = ?";
        st.values = {parseId(m[3], text)};
    } else if (std::regex_match(text, m, deleteItems)) {
        st.table = "items";
        st.sql = "DELETE FROM items WHERE \"Parent\" = ?";
        st.values = {parseId(m[1], text)};
    } else if (std::regex_match(text, m, countItems) && m[1] == m[2] && m[2] == m[3]) {
        st.table = "items";
        st.sql = "SELECT \"Parent\", \"Group1\", \"Group2\" FROM items WHERE \"Parent\" = ? OR "
                 "\"Group1\" = ? OR \"Group2\" = ?";
        std::int64_t id = parseId(m[1], text);
        st.values = {id, id, id};
        st.returnsRows = true;
    } else {
        throw EDatabaseError("Unsupported SQL statement: " + text);
    }
    return st;
}
