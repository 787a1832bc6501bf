// A screen built a part a frame: the same screen as one built whole, shown
// after its last part, dropped when the screen that asked leaves first.
#include <string>
#include <vector>

#include "ScreenFlowFixture.h"
#include "engine/CreateWith.h"
#include "engine/Scene.h"
#include "screens/ScreenOpening.h"
#include "screens/ScreenParts.h"

using namespace btframework;

namespace {

// A screen whose init adds three named children, each a part.
class PartsScene : public engine::Scene {
public:
    static PartsScene* create() {
        return engine::createWith<PartsScene>([](PartsScene& s) { return s.init(); });
    }
    bool init() override {
        if (!Scene::init()) return false;
        // Each part holds the screen's raw pointer and a pointer to a string literal. The literal
        // outlives the loop, so a part can run frames later, but the screen has to stay alive
        // until its last part has run.
        for (const char* name : {"first", "second", "third"})
            ScreenParts::add([this, name] {
                auto* child = engine::Node::create();
                child->setName(name);
                addChild(child);
            });
        // Success says nothing about the children: in a build spread over frames they are added
        // after init has returned.
        return true;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (engine::Node* child : getChildren()) out.push_back(child->getName());
        return out;
    }
};

class ScreenPartsTest : public screentest::ScreenFlowTest {
protected:
    void SetUp() override {
        // The base comes first, since launch needs the models registered and frames need the host
        // it sets up.
        ScreenFlowTest::SetUp();
        launch();
        from = director()->getRunningScene();
        ASSERT_NE(from, nullptr);
    }
    void TearDown() override {
        // The setting is static and outlives a test. The second test's first half counts on true
        // without setting it.
        ScreenOpening::setOpensWithinTap(true);
        ScreenFlowTest::TearDown();
    }
    engine::Scene* from = nullptr;
};

TEST_F(ScreenPartsTest, BuiltAPartAFrameItIsTheScreenBuiltWholeShownAfterItsLastPart) {
    // Made with no build under way, so each part runs inside add and the children are there when
    // create returns.
    PartsScene* whole = PartsScene::create();
    ASSERT_NE(whole, nullptr);
    const std::vector<std::string> expected{"first", "second", "third"};
    ASSERT_EQ(whole->names(), expected) << "outside a build every part is built in its init";

    ScreenOpening::setOpensWithinTap(false);
    PartsScene* made = nullptr;
    engine::Scene* shown = nullptr;
    ScreenParts::build(
        from,
        [&] {
            made = PartsScene::create();
            return made;
        },
        [&](engine::Scene* screen) {
            shown = screen;
            // Keeps the screen alive after the callback returns, as it is read through both shown
            // and made below. The release at the end of the test pairs with this.
            shown->retain();
        });
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->names().empty()) << "the parts wait for frames of their own";
    EXPECT_TRUE(ScreenParts::building());
    // Three parts take three frames: the count goes 1, 2, 3 and the callback has still not run.
    // Showing takes a fourth frame, the one after the loop.
    for (std::size_t part = 1; part <= expected.size(); ++part) {
        frame();
        EXPECT_EQ(made->names().size(), part) << "one part a frame";
        EXPECT_EQ(shown, nullptr);
        EXPECT_EQ(director()->getRunningScene(), from) << "the screen that asked stays";
    }
    frame();
    EXPECT_EQ(shown, made);
    EXPECT_FALSE(ScreenParts::building());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(made->names(), expected);
    shown->release();
}

TEST_F(ScreenPartsTest, WithinTheTapOrAfterTheAskingScreenLeftItIsBuiltWholeOrDropped) {
    // Replays open within the tap: built whole and shown at once.
    engine::Scene* shown = nullptr;
    // No retain here: the screen is read straight after the call, with no frame in between.
    ScreenParts::build(
        from, [] { return PartsScene::create(); }, [&](engine::Scene* screen) { shown = screen; });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<PartsScene*>(shown)->names().size(), 3u);
    EXPECT_FALSE(ScreenParts::building());

    // The screen that asked leaves the stage first: never shown.
    ScreenOpening::setOpensWithinTap(false);
    shown = nullptr;
    ScreenParts::build(
        from, [] { return PartsScene::create(); }, [&](engine::Scene* screen) { shown = screen; });
    EXPECT_TRUE(ScreenParts::building());
    director()->replaceScene(engine::Scene::create());
    // Five frames are one more than the four a full build and showing take in the test above, so a
    // build that was still going on would have shown its screen by now.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(shown, nullptr);
    EXPECT_FALSE(ScreenParts::building());
}

} // namespace
