/*
 * Checks that CommentRecord::replaceField swaps one field of a comma-separated record, counted
 * from 0, and leaves the others and the number of trailing commas as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/CommentRecord.h"

using btframework::CommentRecord;

namespace {

TEST(CommentRecordTest, CommentEditsKeepTheRecordsFormHoweverOftenTheyRun) {
    struct Case {
        const char* what;
        std::string record;
        int column;
        std::string afterTwoEdits;
    };
    const std::vector<Case> cases = {
        {"no trailing comma", "2024/05/01,10:00:00,ACV,100.0,V,35.1,139.2,,,SN1", 7,
         "2024/05/01,10:00:00,ACV,100.0,V,35.1,139.2,second,,SN1"},
        {"one trailing comma stays one", "2024/05/01,10:00:00,ACV,100.0,V,,,", 5,
         "2024/05/01,10:00:00,ACV,100.0,V,second,,"},
        {"last field", "a,b,old", 2, "a,b,second"},
        {"missing fields are added", "a,b", 4, "a,b,,,second"},
        {"empty record", "", 1, ",second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second edit works on the first one's result, so a comma gained or lost per edit
        // would show. For "a,b" and column 4, empty fields 2 and 3 are added first.
        const std::string once = CommentRecord::replaceField(c.record, c.column, "first");
        EXPECT_EQ(CommentRecord::replaceField(once, c.column, "second"), c.afterTwoEdits);
    }
}

TEST(CommentRecordTest, NegativeColumnLeavesTheRecordAlone) {
    EXPECT_EQ(CommentRecord::replaceField("a,b,", -1, "x"), "a,b,");
}

} // namespace
