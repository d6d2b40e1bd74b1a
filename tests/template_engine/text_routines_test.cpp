// The text routines both passes share: word reading, searching, line breaks, positions, escapes.
#include <gtest/gtest.h>

#include "template_engine/engine_error.h"
#include "template_engine/text_routines.h"

namespace zv::te {
namespace {

TEST(GetWord, SkipsDelimitersAndStopsPastTheTerminator) {
    std::string word;
    Pos index = 2;
    GetWord("<  if name=a>", index, " >", word);
    EXPECT_EQ("if", word);
    EXPECT_EQ(7, index); // one past the blank that ended the word

    index = 2;
    GetWord("<abc", index, " >", word);
    EXPECT_EQ("abc", word);
    EXPECT_EQ(6, index); // two past the end

    index = 2;
    GetWord("<  >", index, " >", word);
    EXPECT_EQ("", word);
    EXPECT_EQ(5, index);

    index = 9;
    GetWord("<abc", index, " >", word);
    EXPECT_EQ("", word);
}

TEST(PosEx, FindsOnlyWholeOccurrencesInsideTheRange) {
    EXPECT_EQ(3, PosEx("<", "ab<c<", 1));
    EXPECT_EQ(5, PosEx("<", "ab<c<", 4));
    EXPECT_EQ(0, PosEx("<", "ab<c<", 6));
    EXPECT_EQ(0, PosEx("cd", "abcd", 1, 3)); // would end past the last index
    EXPECT_EQ(3, PosEx("cd", "abcd", 1, 4));
    EXPECT_EQ(3, PosEx("cd", "abcd", 1, 0)); // below 1: the whole text
}

struct LineBreakCase {
    const char* text;
    Pos index;
    Pos expected;
};

TEST(SkipLineBreak, TreatsCrLfAndLfCrAsOneBreak) {
    const LineBreakCase cases[] = {
        {"ab\r\ncd", 1, 5}, {"ab\n\rcd", 1, 5}, {"ab\rcd", 1, 4},  {"ab\ncd", 2, 4},
        {"ab\r\rcd", 1, 4}, {"ab\n\ncd", 1, 4}, {"ab\r\n", 1, -1}, {"abc", 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SkipLineBreak(c.text, c.index)) << c.text;
}

struct LineColCase {
    std::string text;
    Pos position;
    Pos line;
    Pos column;
};

TEST(GetLineCol, CountsEveryKindOfLineBreak) {
    const LineColCase cases[] = {
        {"abc", 1, 1, 1},     {"abc", 3, 1, 3},         {"a\r\nbc", 5, 2, 2}, {"a\r\nbc", 3, 2, 1},
        {"a\n\rbc", 4, 2, 1}, {"a\rbc", 4, 2, 2},       {"a\nbc", 3, 2, 1},   {"a\r\rb", 4, 3, 1},
        {"a\n\nb", 4, 3, 1},  {"x\r\ny\r\nz", 7, 3, 1}, {"ab\r\n", 4, 2, 1},
    };
    for (const auto& c : cases) {
        Pos line = 0;
        Pos column = 0;
        GetLineCol(c.text, c.position, line, column);
        EXPECT_EQ(c.line, line) << c.text << " @" << c.position;
        EXPECT_EQ(c.column, column) << c.text << " @" << c.position;
    }
}

TEST(GetLineCol, PositionBeyondTheTextIsAPlainError) {
    Pos line = 0;
    Pos column = 0;
    try {
        GetLineCol("abc", 5, line, column);
        FAIL();
    } catch (const MlGenException&) {
        FAIL() << "must be a plain error";
    } catch (const EngineError& e) {
        EXPECT_STREQ("Error while detecting position in line. Index (5) out of range (3).",
                     e.what());
    }
}

TEST(DecodeEscapes, ReplacesHexEscapesAndKeepsInvalidOnes) {
    const std::pair<std::string, std::string> cases[] = {
        {"#22x#3Ey", "\"x>y"}, {"#4g", "#4g"},   {"x#41", "xA"},       {"#41yz", "Ayz"},
        {"#4", "#4"},          {"ab#", "ab#"},   {"abc#4", "abc\x04"}, {"#zz1", "#zz1"},
        {"plain", "plain"},    {"#41#42", "AB"}, {"#41#4", "A#4"},     {"#3e#3E", ">>"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(expected, DecodeEscapes(input)) << input;
    EXPECT_EQ(std::string("a\0b", 3), DecodeEscapes("a#00b"));
}

TEST(SkipLineRest, PassesOnlyBlankLineEnds) {
    EXPECT_EQ(7, SkipLineRest("ab \t\r\nc", 3));
    EXPECT_EQ(3, SkipLineRest("ab x\r\n", 3));
    EXPECT_EQ(5, SkipLineRest("ab  ", 3)); // one past the end
    EXPECT_EQ(5, SkipLineRest("ab\n\rc", 3));
}

} // namespace
} // namespace zv::te

namespace zv::te {
namespace {

TEST(MlGenException, AddsOnePeriodAndThePosition) {
    const std::string text = "ab\r\ncd\r\nef";
    EXPECT_STREQ("Bad. Line: 3, Char: 1.", MakeMlGenException(nullptr, text, 9, "Bad").what());
    EXPECT_STREQ("Bad. Line: 3, Char: 1.", MakeMlGenException(nullptr, text, 9, "Bad.").what());
    EXPECT_STREQ("Error. Line: 1, Char: 2.", MakeMlGenException(nullptr, text, 2, "").what());
    EXPECT_THROW(MakeMlGenException(nullptr, text, 11, "Bad"), EngineError);
}

} // namespace
} // namespace zv::te
