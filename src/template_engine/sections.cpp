// Comment, code and params sections: the tags both passes handle alike.
#include "template_engine/messages.h"
#include "template_engine/ml_gen.h"

namespace zv::te {

// Returns true only for an open comment tag, storing its name in CommentName so that the matching
// end tag can be recognised; when ParseTag reports the tag closed ("/>"), it returns false and
// CommentName is left as it was.
bool TBaseElMLGen::ProcessCommentTag(const TagWord& tag) {
    const bool closed = ParseTag(tag, "comment");
    const std::string& name = RequiredName(msg::CommentName);
    if (closed)
        return false;
    CommentName.assign(name);
    return true;
}

// Succeeds only when the end tag has a name parameter equal to the stored CommentName; a missing
// or different name returns false and leaves the comment open.
bool TBaseElMLGen::ProcessCommentEndTag(const TagWord& tag) {
    ParseForm(tag, "/comment", false, msg::CommentEndDeclaration);
    const std::string* name = NameParam();
    if (!name || *name != CommentName)
        return false;
    CommentName.clear();
    return true;
}

// True only when ParseTag does not report the tag closed, so a body follows.
bool TBaseElMLGen::ProcessCodeTag(const TagWord& tag) {
    return !ParseTag(tag, "code");
}

void TBaseElMLGen::ProcessCodeEndTag(const TagWord& tag) {
    ParseForm(tag, "/code", false, msg::CodeEndDeclaration);
}

bool TBaseElMLGen::ProcessParamsTag(const TagWord& tag) {
    return !ParseTag(tag, "params");
}

void TBaseElMLGen::ProcessParamsEndTag(const TagWord& tag) {
    ParseForm(tag, "/params", false, msg::ParamsEndDeclaration);
}

} // namespace zv::te
