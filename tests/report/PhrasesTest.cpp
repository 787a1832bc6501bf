// Phrases: groups, edits, the phrase file's JSON, and an import that is all
// or nothing.

#include "report/ReportFixture.h"

using btframework::PhraseInfo;
using reporttest::ReportFixture;

namespace {

// Checks the store's phrase calls against the PHRASE table itself, with no dialog involved.
// Phrases are created, changed and deleted, then read by group, as exported JSON and through
// stored(), which shows the rows in SEQ order. The import test compares the table before and after
// each refused file, then loads a good one and sends its export round once more.
class PhrasesTest : public ReportFixture {
protected:
    std::vector<std::string> stored() {
        return rows("select DISPID, DISPNO, DISPCOUNT, PHRASE from PHRASE order by SEQ;");
    }
};

TEST_F(PhrasesTest, GroupsEditsAndExport) {
    auto* s = store();
    EXPECT_EQ(s->exportPhrases(), "[]");
    EXPECT_EQ(s->createPhrase(1, "OK"), 0);
    s->createPhrase(2, "NG");
    s->createPhrase(1, "quote \" and backslash \\");
    EXPECT_EQ(
        s->exportPhrases(),
        R"([{"dispid":1,"dispno":0,"dispcount":0,"phrase":"OK"},{"dispid":2,"dispno":0,"dispcount":0,"phrase":"NG"},)"
        R"({"dispid":1,"dispno":0,"dispcount":0,"phrase":"quote \" and backslash \\"}])");

    std::vector<std::string> texts;
    std::vector<PhraseInfo> infos;
    s->getPhrase(1, &texts, nullptr);
    EXPECT_EQ(texts, (std::vector<std::string>{"OK", "quote \" and backslash \\"}));
    s->getPhrase(1, nullptr, &infos);
    ASSERT_EQ(infos.size(), 2u);
    // SEQ runs across all groups: the phrase of group 2 took 2, so group 1 holds 1 and 3.
    EXPECT_EQ(infos[0].seq, 1);
    EXPECT_EQ(infos[1].seq, 3);
    EXPECT_EQ(s->getPhrase(2), "NG");
    // A number with no row gives an empty text, not a failure.
    EXPECT_EQ(s->getPhrase(99), "");

    // Both calls go by SEQ, not by group: 2 is "NG", and deleting 1 removes "OK" but leaves the
    // other phrase of group 1.
    EXPECT_TRUE(s->setPhrase(2, "Good"));
    s->deletePhrase(1);
    EXPECT_EQ(stored(), (std::vector<std::string>{"2|0|0|Good", "1|0|0|quote \" and backslash \\"}));
}

TEST_F(PhrasesTest, ImportReplacesEverythingOrNothing) {
    auto* s = store();
    // These take SEQ 1 to 5, which the check on min(SEQ) below relies on.
    for (int i = 0; i < 5; ++i) s->createPhrase(3, "old" + std::to_string(i));
    const auto before = stored();
    struct Case {
        const char* name;
        const char* json;
        bool ok;
    };
    const Case refused[] = {
        {"not JSON", "[{", false},
        {"not an array", R"({"dispid":1})", false},
        {"an empty array", "[]", false},
        {"first element lacks a member", R"([{"dispid":1,"dispno":0,"phrase":"x"}])", false},
        {"a later element lacks a member",
         R"([{"dispid":1,"dispno":0,"dispcount":0,"phrase":"a"},{"dispid":1,"dispcount":0,"phrase":"b"}])", false},
        {"a later element is no object", R"([{"dispid":1,"dispno":0,"dispcount":0,"phrase":"a"},7])", false},
        {"a group that is no integer", R"([{"dispid":"1","dispno":0,"dispcount":0,"phrase":"a"}])", false},
        {"a phrase that is no text", R"([{"dispid":1,"dispno":0,"dispcount":0,"phrase":5}])", false},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s->importPhrases(c.json), c.ok);
        // Several refused files begin with a good element, so equal rows show that neither the
        // deletion of the old phrases nor a part of the new ones remained.
        EXPECT_EQ(stored(), before);
    }

    const std::string file = R"([{"dispid":1,"dispno":4,"dispcount":7,"phrase":"OK"},)"
                             R"({"dispid":2,"dispno":0,"dispcount":0,"phrase":"say \"hi\" \\ now"}])";
    ASSERT_TRUE(s->importPhrases(file));
    // dispno 4 is kept, but the count does not come from the file: 7 is stored as 0.
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|4|0|OK", "2|0|0|say \"hi\" \\ now"}));
    // Numbers are not used again: the old rows had 1 to 5, so the import starts at 6. The refused
    // files used up none.
    EXPECT_EQ(rows("select min(SEQ) from PHRASE;").at(0), "6");
    // Export and import again: the same phrases.
    const std::string exported = s->exportPhrases();
    EXPECT_EQ(exported, R"([{"dispid":1,"dispno":4,"dispcount":0,"phrase":"OK"},)"
                        R"({"dispid":2,"dispno":0,"dispcount":0,"phrase":"say \"hi\" \\ now"}])");
    ASSERT_TRUE(s->importPhrases(exported));
    // Compared with the first export and not with the file, whose count of 7 was not kept.
    EXPECT_EQ(s->exportPhrases(), exported);
}

} // namespace
