// The engine as a host sees it: properties, events, operations and what survives an error.
#include <gtest/gtest.h>

#include "template_engine/ml_gen.h"

namespace zv::te {
namespace {

// An engine whose pages are collected as text.
class EngineTest : public ::testing::Test {
protected:
    // Each page that begins opens a new empty string, and each written piece is appended to the
    // newest one, so pages ends up with one string per page; this relies on the engine beginning a
    // page before it writes anything.
    void SetUp() override {
        gen.OnPageBegin = [this](TBaseElMLGen&, int) { pages.emplace_back(); };
        gen.OnWriteString = [this](TBaseElMLGen&, std::string_view v) { pages.back() += v; };
    }
    // Returns the what() text of any std::exception that Execute throws, or "" when the run
    // completes, so tests can compare exact messages and use "" to mean success.
    std::string RunError() {
        try {
            gen.Execute();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TElMLGen gen;
    std::vector<std::string> pages;
};

// With no handlers at all, a condition counts as true, a loop runs once and a macro yields
// nothing; the engine without handlers is checked only for its page count, because its output goes
// nowhere.
TEST_F(EngineTest, WithoutHandlersConditionsHoldLoopsRunOnceMacrosAreEmpty) {
    TElMLGen bare;
    bare.Template().SetText("<if name=a>\nA\n</if name=a>\n<repeat name=L>\nB\n</repeat>\n"
                            "<macro name=m/>x\n");
    bare.Execute();
    EXPECT_EQ(1, bare.PageNumber());

    gen.Template().SetText("<if name=a>\nA\n</if name=a>\n<repeat name=L>\nB\n</repeat>\n"
                           "<macro name=m/>x\n");
    gen.Execute();
    // One page, each template line ended by CR LF; the empty macro leaves just the x that follows
    // it.
    EXPECT_EQ((std::vector<std::string>{"A\r\nB\r\nx\r\n"}), pages);
}

// Assign is refused even for another engine of the same type, with this exact message.
TEST_F(EngineTest, AssignAlwaysFails) {
    TElMLGen other;
    try {
        gen.Assign(other);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ("TBaseElMLGen.Assign: Can not assign unknown object.", e.what());
    }
}

TEST_F(EngineTest, LoopOperationsCheckTheStack) {
    // Outside a run the loop stack is empty, so even index 0 is out of range.
    EXPECT_THROW(gen.LoopCounter(0), EngineError);
    gen.Template().SetText("<repeat name=Items>\n</repeat>\n");
    std::vector<std::string> seen;
    gen.OnLoopIteration = [&](TBaseElMLGen& g, int numb, const std::string&,
                              const TStringParameters&, bool&) {
        // FindLoop compares names exactly: "Items" is found at stack index 0, while "items" gives
        // -1.
        seen.push_back(std::to_string(g.FindLoop("Items")) + std::to_string(g.FindLoop("items")));
        // numb is this loop's own stack index, 0 here, so -1 and numb + 1 lie just outside the
        // valid range.
        for (int index : {-1, numb + 1}) {
            try {
                g.LoopPageCounter(index);
                ADD_FAILURE();
            } catch (const EngineError& e) {
                EXPECT_STREQ("Index out of range.", e.what());
            }
        }
    };
    gen.Execute();
    // The handler is called twice for this single loop, and both calls see the same lookups.
    EXPECT_EQ((std::vector<std::string>{"0-1", "0-1"}), seen);
}

TEST_F(EngineTest, TagPrefixRejectsForbiddenCharacters) {
    try {
        gen.SetTagPrefix("m l");
        FAIL();
    } catch (const EngineError& e) {
        // The position is counted from 1: the blank in "m l" is character 2, and the message names
        // both the position and the character.
        EXPECT_STREQ("Invalid char 2 ( ) in tag prefix string", e.what());
    }
    for (const char* bad : {"a\"", "'", "a/", "<", ">", "\t", "\x01"})
        EXPECT_THROW(gen.SetTagPrefix(bad), EngineError) << bad;
    // The rejected prefixes leave the prefix as it was, which is still empty.
    EXPECT_EQ("", gen.TagPrefix());
    gen.SetTagPrefix("ml:");
    // Setting the same prefix a second time is accepted.
    gen.SetTagPrefix("ml:");
    EXPECT_EQ("ml:", gen.TagPrefix());
}

TEST_F(EngineTest, TemplateCanChangeAfterButNotBeforeExecution) {
    gen.Template().SetText("A\n");
    gen.OnBeforeExecute = [](TBaseElMLGen& g) { g.Template().SetText("B\n"); };
    // The change attempted from OnBeforeExecute throws, and Executing is false again once the
    // error has left Execute.
    EXPECT_EQ("Can't change template during execution.", RunError());
    EXPECT_FALSE(gen.Executing());

    gen.OnBeforeExecute = nullptr;
    gen.OnAfterExecute = [](TBaseElMLGen& g) {
        g.Template().SetText("<params><param name=p value=1/></params>\n");
    };
    gen.Execute();
    // A change made from OnAfterExecute is accepted, and the declarations pass runs right away on
    // the new text.
    EXPECT_EQ("1", gen.TemplateParams().Values("p"));
}

TEST_F(EngineTest, HostErrorStillEndsPageAndRunAndNextRunStartsAfresh) {
    std::vector<std::string> events;
    gen.OnPageEnd = [&](TBaseElMLGen&, int n) { events.push_back("end" + std::to_string(n)); };
    gen.OnAfterExecute = [&](TBaseElMLGen& g) {
        events.push_back(g.Executing() ? "after-busy" : "after");
    };
    gen.Template().SetText("<repeat name=L>\n<macro name=m/>\n</repeat name=L>\n");
    bool fail = true;
    gen.OnLoopIteration = [&](TBaseElMLGen& g, int numb, const std::string&,
                              const TStringParameters&, bool& done) {
        // The loop is done once its counter reaches 3; until then, a page break is requested
        // whenever its page counter is 1.
        done = g.LoopCounter(numb) >= 3;
        if (!done && g.LoopPageCounter(numb) == 1)
            g.NewPage();
    };
    gen.OnMacroFound = [&](TBaseElMLGen& g, const std::string&, const TStringParameters&,
                           std::string&, bool&) {
        if (fail && g.PageNumber() == 2)
            throw std::runtime_error("boom");
    };
    // The exception thrown on page 2 comes out of Execute unchanged.
    EXPECT_EQ("boom", RunError());
    // Page 2 still gets its end event, and OnAfterExecute runs with Executing already false, so it
    // records "after" and not "after-busy".
    EXPECT_EQ((std::vector<std::string>{"end1", "end2", "after"}), events);
    // After the failure, PageNumber still reports the page on which the run failed.
    EXPECT_EQ(2, gen.PageNumber());

    // The saved page-break state is gone: the next run starts with page 1 from counter 0.
    fail = false;
    events.clear();
    gen.Execute();
    // Without the failure, the same template and handlers produce three pages.
    EXPECT_EQ((std::vector<std::string>{"end1", "end2", "end3", "after"}), events);
}

TEST_F(EngineTest, NewPageOutsideARunHasNoEffect) {
    // A page break requested when no run is under way is not remembered for the next run.
    gen.NewPage();
    gen.Template().SetText("A\n");
    gen.Execute();
    EXPECT_EQ(1u, pages.size());
}

TEST_F(EngineTest, NewPageWithoutOpenLoopRunsTheTemplateOnceMore) {
    gen.Template().SetText("<repeat name=L>\nx\n</repeat>\n");
    gen.OnLoopIteration = [](TBaseElMLGen& g, int, const std::string&, const TStringParameters&,
                             bool& done) {
        // The break is requested only on page 1. On page 2 the whole template runs again without a
        // request, so both pages hold the same line.
        if (g.PageNumber() == 1 && !done)
            g.NewPage();
    };
    gen.OnMacroFound = nullptr;
    gen.Execute();
    EXPECT_EQ((std::vector<std::string>{"x\r\n", "x\r\n"}), pages);
}

// A loop that cannot take up its saved place is already on the loop stack when the error is
// raised, so the host still sees it when the failed page ends.
TEST_F(EngineTest, LoopThatFailsToResumeIsOpenWhenThePageEnds) {
    gen.Template().SetText("<repeat name=O>\n<if name=p1>\n<repeat name=I>\n</repeat name=I>\n"
                           "<else name=p1/>\n<repeat name=J>\n</repeat name=J>\n"
                           "</if name=p1>\n</repeat name=O>\n");
    gen.OnIfFound = [](TBaseElMLGen& g, const std::string&, const TStringParameters&,
                       bool& result) { result = g.PageNumber() == 1; };
    gen.OnLoopIteration = [](TBaseElMLGen& g, int numb, const std::string& name,
                             const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= (name == "O" ? 1 : 5);
        if (name == "I" && !done && g.LoopPageCounter(numb) == 1)
            g.NewPage();
    };
    std::vector<std::string> atEnd;
    gen.OnPageEnd = [&](TBaseElMLGen& g, int n) {
        // Records, for each ended page, J's stack index: on page 2 J sits at index 1, above O at
        // 0.
        atEnd.push_back(std::to_string(n) + ":" + std::to_string(g.FindLoop("J")));
    };
    EXPECT_EQ("Unable to find point to return. Line: 6, Char: 16.", RunError());
    // Page 1 ends without J; page 2, which fails, still ends with J open.
    EXPECT_EQ((std::vector<std::string>{"1:-1", "2:1"}), atEnd);
}

TEST_F(EngineTest, ExecuteFromInsideAnEventIsRefused) {
    gen.Template().SetText("<macro name=m/>\n");
    std::string inner;
    gen.OnMacroFound = [&](TBaseElMLGen& g, const std::string&, const TStringParameters&,
                           std::string&, bool&) {
        try {
            // The nested call throws std::logic_error; the handler catches it, so the outer run
            // carries on to its single page.
            g.Execute();
        } catch (const std::logic_error& e) {
            inner = e.what();
        }
    };
    gen.Execute();
    EXPECT_FALSE(inner.empty());
    EXPECT_EQ(1u, pages.size());
}

TEST_F(EngineTest, CustomTagWordsIgnoreCaseBothWays) {
    // "SHOP" is listed in capitals but is matched by both "shop" and "Shop".
    gen.CustomTagNames().Add("SHOP");
    std::vector<std::string> tags;
    gen.OnTagFound = [&](TBaseElMLGen&, std::string_view tag, bool closed,
                         const TStringParameters& p) {
        // Records the tag word, "/" when the tag closes itself, and the number of its parameters.
        tags.push_back(std::string(tag) + (closed ? "/" : "") + std::to_string(p.Count()));
    };
    gen.Template().SetText("<shop x=1/>\n<Shop>\n<other/>\n");
    gen.OnIsTag = [](TBaseElMLGen&, std::string_view word, bool& isTag) {
        if (word == "Shop")
            isTag = false; // a host may also decline a listed word
    };
    gen.Execute();
    // Only <shop x=1/> becomes a tag: "Shop" is declined by the host, and "other" is not listed,
    // so both lines are written as text.
    EXPECT_EQ((std::vector<std::string>{"shop/1"}), tags);
    EXPECT_EQ((std::vector<std::string>{"<Shop>\r\n<other/>\r\n"}), pages);
}

// A word followed by its delimiter and one more blank carries that blank: it matches no built-in
// word, but the host is still asked about it and may claim it.
TEST_F(EngineTest, WordFollowedBySecondBlankReachesTheHostWithTheBlank) {
    gen.CustomTagNames().Add("foo");
    std::vector<std::string> asked;
    gen.OnIsTag = [&](TBaseElMLGen&, std::string_view word, bool& isTag) {
        asked.push_back(std::string(word) + (isTag ? "+" : "-"));
        // The host claims only the word that carries the trailing blank.
        isTag = word == "foo ";
    };
    std::vector<std::string> tags;
    gen.OnTagFound = [&](TBaseElMLGen&, std::string_view tag, bool, const TStringParameters& p) {
        tags.push_back(std::string(tag) + "|" + p.Names(0) + "=" + p.ValueAt(0));
    };
    gen.Template().SetText("<foo  x=1>\n</foo> x\n<if  name=a>\n<bar>\n");
    gen.Execute();
    // Each word arrives with isTag false, including "if " with its blank, which no longer matches
    // the built-in if, and the unlisted "bar".
    EXPECT_EQ((std::vector<std::string>{"foo -", "/foo -", "if -", "bar-"}), asked);
    // The claimed tag keeps the blank in its name and still gets its parameter x=1.
    EXPECT_EQ((std::vector<std::string>{"foo |x=1"}), tags);
    // Every line that was not claimed is written unchanged, double blanks included.
    EXPECT_EQ((std::vector<std::string>{"</foo> x\r\n<if  name=a>\r\n<bar>\r\n"}), pages);
}

TEST_F(EngineTest, DeclarationsAreRebuiltOnEveryChange) {
    gen.Template().SetText("<params>\n<translation name=t default/>\n"
                           "<param name=p value=1/>\n</params>\n<code>\nc\n</code>\n");
    // SetText runs the declarations pass at once, with no Execute.
    EXPECT_EQ(1, gen.TemplateParams().Count());
    EXPECT_EQ(0, gen.TranslationTables().DefaultIndex());
    EXPECT_EQ(1, gen.CodeLines().Count());
    gen.Template().SetText("plain\n");
    EXPECT_EQ(0, gen.TemplateParams().Count());
    EXPECT_EQ(0, gen.TranslationTables().Count());
    // With no translation tables declared, there is no default, so the default index is -1.
    EXPECT_EQ(-1, gen.TranslationTables().DefaultIndex());
    EXPECT_EQ(0, gen.CodeLines().Count());
}

TEST_F(EngineTest, LinesAddedOneByOneRunThePassEachTime) {
    try {
        // The declarations pass runs after each added line, and an unclosed params block counts as
        // an error.
        gen.Template().Add("<params>");
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ("Error in template params declaration.", e.what());
    }
    EXPECT_EQ(1, gen.Template().Count()); // the list keeps the line anyway
    // While the block is still open, the pass fails again, yet it has already built p.
    EXPECT_THROW(gen.Template().Add("<param name=p value=1/>"), EngineError);
    EXPECT_EQ("1", gen.TemplateParams().Values("p")); // built as far as the failure
    gen.Template().Add("</params>");
    // The closing line completes the block, and the pass then succeeds with one parameter.
    EXPECT_EQ(1, gen.TemplateParams().Count());
}

TEST_F(EngineTest, EveryByteOutsideTagsPassesThrough) {
    // Every byte value except '<', CR and LF, the bytes the template uses to start a tag or break
    // a line.
    std::string text;
    for (int c = 0; c < 256; ++c)
        if (c != '<' && c != '\r' && c != '\n')
            text += static_cast<char>(c);
    gen.Template().Assign(std::vector<std::string>{text + "<macro name=m/>" + text});
    gen.OnMacroFound = [](TBaseElMLGen&, const std::string&, const TStringParameters&,
                          std::string& r, bool&) { r = "\xff\x80"; };
    gen.Execute();
    // Bytes outside tags and bytes returned by a macro are copied through unchanged; the single
    // template line ends in CR LF.
    EXPECT_EQ((std::vector<std::string>{text + "\xff\x80" + text + "\r\n"}), pages);
}

TEST_F(EngineTest, TemplateErrorNamesItsEngine) {
    gen.Template().SetText("<macro name=x>\n");
    try {
        gen.Execute();
        FAIL();
    } catch (const MlGenException& e) {
        // The exception carries a pointer to the engine that raised it, along with the line and
        // character.
        EXPECT_EQ(&gen, e.Generator);
        EXPECT_EQ(1, e.Line);
        EXPECT_EQ(15, e.Char);
    }
}

// Abort ends a run that would never end by itself, whether its loops write nothing or request
// a page break on every page: the page under way ends without its end checks, Execute returns,
// and the next run starts afresh.
TEST_F(EngineTest, AbortEndsEndlessLoopsAndPageBreaks) {
    const struct {
        const char* Name;
        const char* Text;
        bool BreakEveryPage;
    } cases[] = {
        {"seven nested loops with empty body",
         "<repeat name=a><repeat name=b><repeat name=c><repeat name=d><repeat name=e>"
         "<repeat name=f><repeat name=g></repeat name=g></repeat name=f></repeat name=e>"
         "</repeat name=d></repeat name=c></repeat name=b></repeat name=a>\n",
         false},
        {"loop writing text", "<repeat name=a>x</repeat name=a>\n", false},
        {"page break on every page", "H<repeat name=a>x</repeat name=a>\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        pages.clear();
        gen.Template().SetText(c.Text);
        const bool breaks = c.BreakEveryPage;
        gen.OnLoopIteration = [breaks](TBaseElMLGen& g, int numb, const std::string&,
                                       const TStringParameters&, bool& done) {
            // done is always false, so no loop ever ends by itself; in the third case, every page
            // also requests a break as soon as its loop's page counter is 1.
            done = false;
            if (breaks && g.LoopPageCounter(numb) == 1)
                g.NewPage();
        };
        long long steps = 0;
        // Counts the calls to OnProcessMessages and aborts on the 100000th.
        gen.OnProcessMessages = [&](TBaseElMLGen& g) {
            if (++steps == 100000)
                g.Abort();
        };
        int ended = 0;
        gen.OnPageEnd = [&](TBaseElMLGen&, int) { ++ended; };
        // An abort is not an error: Execute returns normally.
        EXPECT_EQ("", RunError());
        // Each page that began also ended, so no page is left open after the abort.
        EXPECT_EQ(ended, static_cast<int>(pages.size()));
        EXPECT_FALSE(gen.Executing());
        // OnProcessMessages is not called again after the abort.
        EXPECT_EQ(steps, 100000) << "no step after the abort";

        gen.OnProcessMessages = nullptr;
        gen.OnLoopIteration = nullptr;
        pages.clear();
        // With the handlers cleared, loops run once, so the next run must produce exactly one
        // page.
        gen.Execute();
        EXPECT_EQ(1u, pages.size()) << "the next run is whole";
    }
}

TEST_F(EngineTest, AbortOutsideARunHasNoEffect) {
    // An Abort outside a run is not carried into the next run, which writes its whole output.
    gen.Abort();
    gen.Template().SetText("A<repeat name=L>B</repeat>\n");
    gen.Execute();
    EXPECT_EQ((std::vector<std::string>{"AB\r\n"}), pages);
}

} // namespace
} // namespace zv::te
