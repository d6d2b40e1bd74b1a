#include "template_engine/ml_gen.h"

namespace zv::te {

void TCustomElMLGen::DoAfterExecute() {
    if (OnAfterExecute)
        OnAfterExecute(*this);
}

void TCustomElMLGen::DoBeforeExecute() {
    if (OnBeforeExecute)
        OnBeforeExecute(*this);
}

void TCustomElMLGen::DoIfFound(const std::string& ifName, const TStringParameters& tagParameters,
                               bool& resultValue) {
    if (OnIfFound)
        OnIfFound(*this, ifName, tagParameters, resultValue);
}

namespace {

// Kept out of line so that the common case, no handler, costs no more than a test.
[[gnu::noinline]] void CallIsTag(const TCustomElMLGen::TMlIsTagEvent& event, TBaseElMLGen& sender,
                                 std::string_view tagName, bool& isTag) {
    event(sender, tagName, isTag);
}

} // namespace

void TCustomElMLGen::DoIsTag(std::string_view tagName, bool& isTag) {
    TBaseElMLGen::DoIsTag(tagName, isTag);
    if (OnIsTag)
        CallIsTag(OnIsTag, *this, tagName, isTag);
}

void TCustomElMLGen::DoLoopIteration(int loopNumb, const std::string& loopName,
                                     const TStringParameters& tagParameters, bool& loopDone) {
    if (OnLoopIteration)
        OnLoopIteration(*this, loopNumb, loopName, tagParameters, loopDone);
}

void TCustomElMLGen::DoMacroFound(const std::string& macroName,
                                  const TStringParameters& tagParameters, std::string& macroResult,
                                  bool& useTranslationTable) {
    if (OnMacroFound)
        OnMacroFound(*this, macroName, tagParameters, macroResult, useTranslationTable);
}

void TCustomElMLGen::DoPageBegin(int pageNumb) {
    if (OnPageBegin)
        OnPageBegin(*this, pageNumb);
}

void TCustomElMLGen::DoPageEnd(int pageNumb) {
    if (OnPageEnd)
        OnPageEnd(*this, pageNumb);
}

void TCustomElMLGen::DoProcessMessages() {
    if (OnProcessMessages)
        OnProcessMessages(*this);
}

void TCustomElMLGen::DoTagFound(std::string_view tag, bool tagClosed,
                                const TStringParameters& tagParameters) {
    if (OnTagFound)
        OnTagFound(*this, tag, tagClosed, tagParameters);
}

void TCustomElMLGen::DoWriteString(std::string_view value) {
    if (OnWriteString)
        OnWriteString(*this, value);
}

} // namespace zv::te
