// Macros and conditions during execution.
#include "template_engine/messages.h"
#include "template_engine/ml_gen.h"

namespace zv::te {

std::string TBaseElMLGen::ProcessMacroTag(const TagWord& tag) {
    ParseForm(tag, "macro", true, msg::MacroDeclaration);
    const std::string name = RequiredName(msg::MacroName);
    std::string text;
    bool useTranslationTable = true;
    DoMacroFound(name, TagParams, text, useTranslationTable);
    if (useTranslationTable)
        if (const TTranslationTable* table = FTranslationTables.DefaultTable())
            text = table->Translate(text);
    return text;
}

void TBaseElMLGen::ProcessIfTag(const TagWord& tag) {
    ParseForm(tag, "if", false, msg::IfDeclaration);
    std::string name = RequiredName(msg::IfName);
    bool result = true;
    DoIfFound(name, TagParams, result);
    ConditionNames.push_back(std::move(name));
    Modes.FalseCondition = !result;
}

// Each "else" of the innermost condition switches between writing and dropping its text.
void TBaseElMLGen::ProcessElseTag(const TagWord& tag) {
    ParseForm(tag, "else", true, msg::ElseDeclaration);
    const std::string name = RequiredName(msg::ElseName);
    if (!ConditionNames.empty() && ConditionNames.back() == name)
        Modes.FalseCondition = !Modes.FalseCondition;
}

// In normal mode the name must be the innermost condition's; inside a dropped branch any other
// name is passed over.
void TBaseElMLGen::ProcessIfEndTag(const TagWord& tag) {
    ParseForm(tag, "/if", false, msg::IfEndDeclaration);
    const std::string name = RequiredName(msg::IfEndName);
    const bool matches = !ConditionNames.empty() && ConditionNames.back() == name;
    if (!matches) {
        if (!Modes.FalseCondition)
            Fail(msg::ConditionNotDeclared);
        return;
    }
    ConditionNames.pop_back();
    Modes.FalseCondition = false;
}

} // namespace zv::te
