#include "template_engine/messages.h"

namespace zv::te::msg {

namespace {

std::string Quoted(std::string_view before, std::string_view value, std::string_view after) {
    std::string s(before);
    s += value;
    s += after;
    return s;
}

} // namespace

std::string PositionOutOfRange(long long index, long long length) {
    return "Error while detecting position in line. Index (" + std::to_string(index) +
           ") out of range (" + std::to_string(length) + ").";
}

std::string InvalidPrefixChar(long long index, char c) {
    return "Invalid char " + std::to_string(index) + " (" + std::string(1, c) +
           ") in tag prefix string";
}

std::string DuplicateLoopName(std::string_view name) {
    return Quoted("Duplicate loop name '", name, "'.");
}

std::string CloseNotOpenedTable(std::string_view given, std::string_view open) {
    return Quoted(Quoted("Trying to close not previously opened translation table \"", given,
                         "\". \xC3\x8E\xC3\xA6\xC3\xA8\xC3\xA4\xC3\xA0\xC3\xA5\xC3\xB2\xC3\xB1"
                         "\xC3\xBF \xC3\xA7\xC3\xA0\xC3\xAA\xC3\xB0\xC3\xBB\xC3\xB2\xC3\xA8"
                         "\xC3\xA5 \""),
                  open, "\".");
}

std::string LoopsNotClosed(long long count) {
    return "Error in template: " + std::to_string(count) + " loops were not closed.";
}

std::string ConditionsNotClosed(long long count) {
    return "Error in template: " + std::to_string(count) + " conditions were not closed.";
}

std::string ValueNameNotFound(std::string_view name) {
    return Quoted("Can not find ValueName \"", name, "\"");
}

std::string WithPosition(std::string_view text, long long line, long long column) {
    return std::string(text) + " Line: " + std::to_string(line) +
           ", Char: " + std::to_string(column) + ".";
}

} // namespace zv::te::msg
