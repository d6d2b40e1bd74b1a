// The paths by which the engine avoids work: block-wise byte scans, storage kept from tag to
// tag, the per-run cache of loop-body tags and the template text kept between runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template_engine/byte_scan.h"
#include "template_engine/ml_gen.h"
#include "template_engine/string_parameters.h"
#include "template_engine/tag_params.h"

#include "params_text.h"

namespace zv::te {
namespace {

// A stop byte at every offset of texts of every length around the 16-byte blocks, a "#" before
// or after it, and no stop at all.
TEST(FindAny, FindsTheFirstStopAtEveryOffsetAroundBlockEdges) {
    for (std::size_t len = 0; len <= 40; ++len) {
        for (std::size_t stop = 0; stop <= len; ++stop) { // stop == len: none in the text
            for (int hashAt : {-1, 0, 15, 16, 17, 33}) {
                std::string text(len, 'a');
                if (stop < len)
                    text[stop] = '>';
                if (hashAt >= 0 && static_cast<std::size_t>(hashAt) < len &&
                    static_cast<std::size_t>(hashAt) != stop)
                    text[static_cast<std::size_t>(hashAt)] = '#';
                bool hashes = true;
                const char* found =
                    FindAny<' ', '>'>(text.data(), text.data() + text.size(), &hashes);
                ASSERT_EQ(static_cast<std::ptrdiff_t>(stop), found - text.data())
                    << "len " << len << " stop " << stop;
                const bool hashBefore = hashAt >= 0 && static_cast<std::size_t>(hashAt) < stop;
                ASSERT_EQ(hashBefore, hashes) << "len " << len << " stop " << stop;
            }
        }
    }
}

using test::Describe;

// Names and values that end right at the end of the text or right at a block edge.
TEST(ParseTagParams, ValuesEndingAtTheTextEndOrABlockEdge) {
    for (std::size_t n = 1; n <= 40; ++n) {
        const std::string value(n, 'v');
        TStringParameters params;
        Pos position = 1;
        const std::string open = " name=" + value; // the text ends inside the value
        EXPECT_THROW(ParseTagParams(open, position, params), EngineError) << n;
        EXPECT_EQ("name=" + value, Describe(params)) << n;

        const std::string closed = " name=" + value + "/>";
        position = 1;
        EXPECT_TRUE(ParseTagParams(closed, position, params)) << n;
        EXPECT_EQ("name=" + value, Describe(params)) << n;
        EXPECT_EQ(static_cast<Pos>(closed.size()) + 1, position) << n;

        const std::string flag = " " + value + ">"; // a name that ends the tag
        position = 1;
        EXPECT_FALSE(ParseTagParams(flag, position, params)) << n;
        EXPECT_EQ(value + "=", Describe(params)) << n;

        const std::string escaped = " a=" + value + "#41 b=" + value;
        position = 1;
        EXPECT_THROW(ParseTagParams(escaped, position, params), EngineError) << n;
        EXPECT_EQ("a=" + value + "A|b=" + value, Describe(params)) << n;
    }
}

// A list refilled by tags with more, fewer and longer parameters never shows a parameter of an
// earlier tag.
TEST(ParseTagParams, RefilledListHoldsOnlyTheNewParameters) {
    const std::string longValue(40, 'L');
    const std::vector<std::pair<std::string, std::string>> tags = {
        {" a=1 b=\"" + longValue + "\" c=" + longValue + ">", "a=1|b=" + longValue + "|c=" + longValue},
        {" name=x>", "name=x"},
        {" b=2 a>", "b=2|a="},
        {">", ""},
        {" c=\"#41\" d=" + longValue + "/>", "c=A|d=" + longValue},
    };
    TStringParameters params;
    for (const auto& [text, expected] : tags) {
        Pos position = 1;
        ParseTagParams(text, position, params);
        EXPECT_EQ(expected, Describe(params)) << text;
    }
}

// An engine whose written pieces and events are recorded.
class ReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        gen.OnPageBegin = [this](TBaseElMLGen&, int n) {
            pages.emplace_back();
            events.push_back("begin " + std::to_string(n));
        };
        gen.OnWriteString = [this](TBaseElMLGen&, std::string_view v) {
            pages.back() += v;
            pieces.emplace_back(v);
        };
    }
    void Load(const std::string& text) { gen.Template().SetText(text); }

    TElMLGen gen;
    std::vector<std::string> pages, pieces, events;
};

// The value of a macro is joined to the text before it in one piece, also when the value is
// far longer than the template and grows from macro to macro.
TEST_F(ReuseTest, MacroValueLongerThanTheTemplate) {
    int calls = 0;
    gen.OnMacroFound = [&calls](TBaseElMLGen&, const std::string&, const TStringParameters&,
                                std::string& result, bool&) {
        ++calls;
        result.assign(static_cast<std::size_t>(5000 * calls), static_cast<char>('a' + calls));
    };
    Load("ab<macro name=m/>cd<macro name=m/>");
    gen.Execute();
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ("ab" + std::string(5000, 'b'), pieces[0]);
    EXPECT_EQ("cd" + std::string(10000, 'c'), pieces[1]);
    EXPECT_EQ("\r\n", pieces[2]);
}

// Each iteration of a loop body answers from the tags read on the first one: the same events,
// parameters and pieces, also for a word that carries a blank, for an inner loop that is left
// and entered again, and for a condition whose branch changes from iteration to iteration.
TEST_F(ReuseTest, LoopBodyRepeatsExactlyFromTheCache) {
    gen.CustomTagNames().Add("t ");
    gen.OnIsTag = [](TBaseElMLGen&, std::string_view word, bool& isTag) {
        isTag = isTag || word == "t ";
    };
    gen.OnTagFound = [this](TBaseElMLGen&, std::string_view tag, bool closed,
                            const TStringParameters& p) {
        events.push_back("tag [" + std::string(tag) + "] " + (closed ? "closed " : "open ") +
                         Describe(p));
    };
    gen.OnMacroFound = [this](TBaseElMLGen& g, const std::string& name, const TStringParameters& p,
                              std::string& result, bool&) {
        events.push_back("macro " + name + " " + Describe(p));
        result = std::to_string(g.LoopCounter(0));
    };
    gen.OnIfFound = [](TBaseElMLGen& g, const std::string&, const TStringParameters&, bool& r) {
        r = g.LoopCounter(0) % 2 == 0;
    };
    gen.OnLoopIteration = [](TBaseElMLGen& g, int numb, const std::string&,
                             const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= (numb == 0 ? 3 : 2);
    };
    Load("<repeat name=outer>\n"
         "<td><macro name=n x=\"a b\"/></td>< t  y=1>\n"
         "  <if name=odd>even<else name=odd/>odd</if name=odd>\n"
         "<repeat name=inner>\n"
         "[<macro name=i/>]\n"
         "</repeat name=inner>\n"
         "</repeat name=outer>\n"
         "end");
    gen.Execute();
    ASSERT_EQ(1u, pages.size());
    // The custom tag leaves nothing; the end of a dropped branch passes over the rest of its
    // line, the end of a written one does not.
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        expected += "<td>" + n + "</td>\r\n" + (i % 2 == 0 ? "even" : "odd\r\n") + "[" + n +
                    "]\r\n[" + n + "]\r\n";
    }
    EXPECT_EQ(expected + "end\r\n", pages[0]);
    std::vector<std::string> expectedEvents = {"begin 1"};
    for (int i = 0; i < 3; ++i) {
        expectedEvents.push_back("macro n name=n|x=a b");
        expectedEvents.push_back("tag [t ] open y=1"); // the word keeps its blank
        expectedEvents.push_back("macro i name=i");
        expectedEvents.push_back("macro i name=i");
    }
    EXPECT_EQ(expectedEvents, events);
}

// A page break in a loop body: every page runs the template again and its loop resumes, with
// the tags of the body taken from the cache of the run.
TEST_F(ReuseTest, PageBreaksInACachedLoopBody) {
    gen.OnMacroFound = [](TBaseElMLGen& g, const std::string&, const TStringParameters&,
                          std::string& result, bool&) {
        result = std::to_string(g.LoopCounter(0));
    };
    gen.OnLoopIteration = [](TBaseElMLGen& g, int numb, const std::string&,
                             const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= 5;
        if (!done && g.LoopPageCounter(numb) == 2)
            g.NewPage();
    };
    Load("H\n<repeat name=L>\n<b><macro name=v/></b>\n</repeat name=L>\nF");
    for (int run = 0; run < 2; ++run) { // the cache of one run is not used by the next
        pages.clear();
        gen.Execute();
        EXPECT_EQ((std::vector<std::string>{"H\r\n<b>0</b>\r\n<b>1</b>\r\nF\r\n",
                                            "H\r\n<b>2</b>\r\n<b>3</b>\r\nF\r\n",
                                            "H\r\n<b>4</b>\r\nF\r\n"}),
                  pages);
    }
}

// The template's text is taken afresh after every change, also after one made inside an
// update bracket that has not reported it yet.
TEST_F(ReuseTest, ChangedTemplateIsReadAgain) {
    Load("a");
    gen.Execute();
    gen.Template().Add("b");
    gen.Execute();
    gen.Template().BeginUpdate();
    gen.Template().Put(0, "c");
    gen.Execute();
    gen.Template().EndUpdate();
    gen.Execute();
    EXPECT_EQ((std::vector<std::string>{"a\r\n", "a\r\nb\r\n", "c\r\nb\r\n", "c\r\nb\r\n"}),
              pages);
}

} // namespace
} // namespace zv::te
