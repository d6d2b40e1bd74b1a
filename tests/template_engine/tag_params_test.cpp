// The parameter grammar of a tag, read from just after the tag word.
#include <gtest/gtest.h>

#include "template_engine/engine_error.h"
#include "template_engine/string_parameters.h"
#include "template_engine/tag_params.h"

#include "params_text.h"

namespace zv::te {
namespace {

struct ParseCase {
    std::string text;   // the text after the tag word
    std::string params; // "name=value|name=value" or the exact error
    bool closed = false;
    std::string rest = ""; // the text after the final position
};

using test::Describe;

TEST(ParseTagParams, FollowsTheParameterGrammar) {
    const ParseCase cases[] = {
        {" name=title/>next", "name=title", true, "next"},
        {" name=title />next", "name=title", true, "next"},
        {" name=\"title\"/>next", "name=title", true, "next"},
        {" name=a>", "name=a", false, ""},
        {">", "", false, ""},
        {" name=\"a b\" x=1>", "name=a b|x=1", false, ""},
        {" a=\"1\"b=\"2\">", "a=1|b=2", false, ""},
        {" a= b>", "a=|b=", false, ""},
        {" a==b>", "a==b", false, ""},
        {" noborder name=x>", "noborder=|name=x", false, ""},
        {" name=x\t>", "name=x", false, ""},
        {" name=x name=y>", "name=x|name=y", false, ""},
        {" a=<b=c>", "a=<b=c", false, ""},
        {" a=\"x>/<=\"/>", "a=x>/<=", true, ""},
        {" a=\"#22x#3Ey\">", "a=\"x>y", false, ""},
        {" a#41=1>", "a#41=1", false, ""},
        {" a=\"line\r\nnext\">", "a=line next", false, ""},
        {" a=\"line\n\rnext\">", "a=line next", false, ""},
        {" flag/>", "flag=", true, ""},
    };
    for (const auto& c : cases) {
        TStringParameters params;
        params.Add("old", "x");
        Pos position = 1;
        const bool closed = ParseTagParams(c.text, position, params);
        EXPECT_EQ(c.params, Describe(params)) << c.text;
        EXPECT_EQ(c.closed, closed) << c.text;
        EXPECT_EQ(c.rest, c.text.substr(static_cast<std::size_t>(position - 1))) << c.text;
    }
}

struct ErrorCase {
    std::string text;
    Pos errorAt;
    std::string kept; // parameters completed before the error
};

TEST(ParseTagParams, RejectsBadSyntaxAtTheOffendingCharacter) {
    const ErrorCase cases[] = {
        {" a = b>", 4, "a="},
        {" noborder\tname=x>", 10, "noborder="},
        {" a=x\"y>", 5, ""},
        {" a=x/y>", 5, ""},
        {" a<b=1>", 3, ""},
        {" \"a\"=1>", 2, ""},
        {" a=x\r\n>", 6, "a=x"},
        {" name\r\n>", 6, ""},
        {" a/b>", 3, ""},
        {"", 1, ""},
        {" a=1 b=2 c=\"d", 15, "a=1|b=2|c=d"},
        {" =x>", 2, ""},
        {"   ", 4, ""},
        {" a=x/", 5, ""},
    };
    for (const auto& c : cases) {
        TStringParameters params;
        Pos position = 1;
        try {
            ParseTagParams(c.text, position, params);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EngineError&) {
            EXPECT_EQ(c.errorAt, position) << c.text;
            EXPECT_EQ(c.kept, Describe(params)) << c.text;
        }
    }
}

TEST(ParseTagParams, ErrorCarriesTheLineAndCharacter) {
    const std::string text = "<a>\r\n<macro a = b/>";
    Pos position = 7 + 5;
    TStringParameters params;
    try {
        ParseTagParams(text, position, params);
        FAIL();
    } catch (const MlGenException& e) {
        EXPECT_STREQ("Can not analyze tag. Line: 2, Char: 10.", e.what());
        EXPECT_EQ(2, e.Line);
        EXPECT_EQ(10, e.Char);
    }
}

} // namespace
} // namespace zv::te
