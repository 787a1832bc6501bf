// The change lists of the drawing editor: after any mix of box additions,
// deletions and view deletions, removing the deleted positions from the
// record list as it was at opening and then inserting empty records at the
// inserted positions lines every record up with its box again. Records past
// the last box are kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/DrawingChangeList.h"
#include "screens/DrawingEditorSave.h"
#include "screens/SceneDrawingEditor.h"

namespace {

using drawing::DrawingChangeList;
using drawing::DrawingEditorSave;
using drawing::SceneDrawingEditor;

// A step on the boxes: add a new box at the end of a view, delete a box (by
// its id), or delete a whole view.
struct Step {
    enum Kind { ADD, DELETE, DELETE_VIEW } kind;
    int view;
    int id; // ADD: the new box's id; DELETE: the box's id
};

struct Case {
    const char* name;
    std::vector<std::vector<int>> opening; // box ids per view
    int extraRecords;                      // records past the last box
    std::vector<Step> steps;
    std::vector<unsigned> deleted;
    std::vector<unsigned> inserted;
};

const Case CASES[] = {
    {"nothing changed", {{1, 2}, {3}}, 0, {}, {}, {}},
    {"a box added in the first view", {{1, 2, 3}, {4, 5}}, 0, {{Step::ADD, 0, 10}}, {}, {3}},
    {"two boxes deleted in one step",
     {{1, 2}, {3, 4, 5, 6}, {7, 8}},
     0,
     {{Step::DELETE, 1, 3}, {Step::DELETE, 1, 5}},
     {2, 4},
     {}},
    {"deletions in several steps and views",
     {{1, 2, 3}, {4, 5, 6}},
     0,
     {{Step::DELETE, 0, 2}, {Step::DELETE, 1, 6}, {Step::DELETE, 0, 1}},
     {0, 1, 5},
     {}},
    {"an added box deleted again", {{1, 2}}, 0, {{Step::ADD, 0, 10}, {Step::DELETE, 0, 10}}, {}, {}},
    {"additions after deletions",
     {{1, 2, 3}, {4}},
     0,
     {{Step::DELETE, 0, 1}, {Step::ADD, 0, 10}, {Step::ADD, 1, 11}},
     {0},
     {2, 4}},
    {"the middle view deleted", {{1}, {2, 3, 4}, {5}}, 0, {{Step::DELETE_VIEW, 1, 0}}, {1, 2, 3}, {}},
    {"records past the last box stay", {{1, 2}}, 2, {{Step::DELETE, 0, 1}, {Step::ADD, 0, 10}}, {0}, {1}},
    {"a new view's boxes come after the old ones", {{1, 2}}, 1, {{Step::ADD, 1, 10}, {Step::ADD, 1, 11}}, {}, {2, 3}},
};

class ChangeListTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChangeListTest, ListsLineTheRecordsUpWithTheBoxes) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.name);
    std::vector<std::vector<int>> views = c.opening;
    // Box keys are the addresses of the ids in one stable pool.
    static int pool[100];
    auto key = [](int id) -> const void* { return &pool[id]; };
    auto keys = [&] {
        DrawingChangeList::Views out;
        for (const auto& v : views) {
            out.emplace_back();
            for (int id : v) out.back().push_back(key(id));
        }
        return out;
    };
    DrawingChangeList changes;
    changes.open(keys());
    std::vector<std::string> records;
    for (const auto& v : c.opening)
        for (int id : v) records.push_back("r" + std::to_string(id));
    for (int i = 0; i < c.extraRecords; ++i) records.push_back("extra" + std::to_string(i));

    for (const Step& step : c.steps) {
        if (step.kind == Step::ADD) {
            if (static_cast<size_t>(step.view) >= views.size()) views.resize(static_cast<size_t>(step.view) + 1);
            views[static_cast<size_t>(step.view)].push_back(step.id);
        } else if (step.kind == Step::DELETE) {
            auto& v = views[static_cast<size_t>(step.view)];
            v.erase(std::find(v.begin(), v.end(), step.id));
            changes.forget(key(step.id));
        } else {
            for (int id : views[static_cast<size_t>(step.view)]) changes.forget(key(id));
            views.erase(views.begin() + step.view);
        }
    }
    std::vector<unsigned> deleted, inserted;
    changes.compute(keys(), deleted, inserted);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(inserted, c.inserted);

    DrawingEditorSave::applyChangeLists(records, deleted, inserted);
    std::vector<std::string> expected;
    for (const auto& v : views)
        for (int id : v) expected.push_back(id < 10 ? "r" + std::to_string(id) : "");
    for (int i = 0; i < c.extraRecords; ++i) expected.push_back("extra" + std::to_string(i));
    EXPECT_EQ(records, expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, ChangeListTest, ::testing::ValuesIn(CASES));

TEST(ChangeListApplyTest, AnInsertionPastTheEndPadsSoEveryBoxHasItsRecord) {
    std::vector<std::string> records{"a"};
    DrawingEditorSave::applyChangeLists(records, {5, 0, 0}, {2});
    EXPECT_EQ(records, (std::vector<std::string>{"", "", ""}));
}

TEST(EditedScaleTest, TheLongerSideBecomes500Points) {
    EXPECT_FLOAT_EQ(DrawingEditorSave::editedScale({2000, 1000}), 0.25f);
    EXPECT_FLOAT_EQ(DrawingEditorSave::editedScale({300, 600}), 500.0f / 600.0f);
    EXPECT_FLOAT_EQ(DrawingEditorSave::editedScale({0, 0}), 1.0f);
}

} // namespace
