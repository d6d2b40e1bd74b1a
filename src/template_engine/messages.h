#pragma once
// The template engine's own message texts, exactly as the engine raises them.
#include <string>
#include <string_view>

namespace zv::te::msg {

// Plain errors (no position suffix).
inline constexpr std::string_view AssignTranslationTable = "Can not assign to Translation Table.";
inline constexpr std::string_view RepeatedNewPage = "Repeated request for new page is not allowed.";
inline constexpr std::string_view ParamsDeclaration = "Error in template params declaration.";
inline constexpr std::string_view ChangeDuringExecution = "Can't change template during execution.";
inline constexpr std::string_view AssignTranslationTables =
    "Can not assign object to translation table list";
inline constexpr std::string_view IndexOutOfRange = "Index out of range.";
inline constexpr std::string_view NotAllTagsClosed =
    "Error in template. Not all tags have been closed.";
inline constexpr std::string_view DuplicateTableName = "Duplicate translation table name.";
inline constexpr std::string_view DefaultTableOutOfRange =
    "Can not set default Translation Table. Index out of range.";
inline constexpr std::string_view AssignEngine =
    "TBaseElMLGen.Assign: Can not assign unknown object.";

// Template errors (raised with the position suffix).
inline constexpr std::string_view NoReturnPoint = "Unable to find point to return.";
inline constexpr std::string_view NoReturnPointDuplicate =
    "Unable to find point to return. Possible reason is duplicated loop name.";
inline constexpr std::string_view CanNotAnalyzeTag = "Can not analyze tag";
inline constexpr std::string_view IfEndDeclaration = "Error in '/if' tag declaration.";
inline constexpr std::string_view IfEndName = "Name of '/if' tag must be specified.";
inline constexpr std::string_view RepeatEndDeclaration = "Error in '/repeat' tag declaration.";
inline constexpr std::string_view RepeatEndUnmatched =
    "'/repeat' tag doesn't have matching 'repeat' tag";
inline constexpr std::string_view ReplaceEndDeclaration = "Error in '/replace' tag declaration.";
inline constexpr std::string_view CodeEndDeclaration = "Error in '/code' tag declaration";
inline constexpr std::string_view EmptyMessage = "Error.";
inline constexpr std::string_view ParamName = "Name of 'param' tag must be specified.";
inline constexpr std::string_view ParamEndDeclaration = "Error in '/param' tag declaration.";
inline constexpr std::string_view ParamsEndDeclaration = "Error in '/params' tag declaration.";
inline constexpr std::string_view RepeatDeclaration = "Error in 'repeat' tag declaration.";
inline constexpr std::string_view RepeatName = "Name of 'repeat' tag must be specified.";
inline constexpr std::string_view CloseNotOpenedLoop =
    "Trying to close not opened loop. Internal error.";
inline constexpr std::string_view ReplaceString = "String in 'replace' tag must be specified.";
inline constexpr std::string_view EmbeddedTables = "Embedded translation tables are not allowed.";
inline constexpr std::string_view TranslationName = "Name of 'translation' tag must be specified.";
inline constexpr std::string_view TranslationEndDeclaration =
    "Error in '/translation' tag declaration.";
inline constexpr std::string_view TranslationEndName =
    "Name of '/translation' tag must be specified.";
inline constexpr std::string_view CommentName = "Name of 'comment' tag must be specified.";
inline constexpr std::string_view CommentEndDeclaration = "Error in '/comment' tag declaration.";
inline constexpr std::string_view ConditionNotDeclared =
    "Condition was not declared, or closing tag for inner condition is skipped.";
inline constexpr std::string_view ElseDeclaration = "Error in 'else' tag declaration.";
inline constexpr std::string_view ElseName = "Name of 'else' tag must be specified.";
inline constexpr std::string_view IfDeclaration = "Error in 'if' tag declaration.";
inline constexpr std::string_view IfName = "Name of 'if' tag must be specified.";
inline constexpr std::string_view MacroDeclaration = "Error in macro declaration.";
inline constexpr std::string_view MacroName = "Name of macro must be specified.";

// Messages with values filled in.
std::string PositionOutOfRange(long long index, long long length);
std::string InvalidPrefixChar(long long index, char c);
std::string DuplicateLoopName(std::string_view name);
std::string CloseNotOpenedTable(std::string_view given, std::string_view open);
std::string LoopsNotClosed(long long count);
std::string ConditionsNotClosed(long long count);
std::string ValueNameNotFound(std::string_view name);
std::string WithPosition(std::string_view text, long long line, long long column);

} // namespace zv::te::msg
