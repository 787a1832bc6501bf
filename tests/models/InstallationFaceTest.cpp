// The shared face of the installation testers, with the traits that the
// second model uses: F-key texts centred by byte count, four plates, the
// wait dial of the loop test and the wiring strip.

#include "models/InstallationFace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestFixture.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"

namespace {

using Face = InstallationFace;

class InstallationFaceTest : public modeltest::ModelTest {
protected:
    // Names (pictures, "box", plates) and texts of the face's children, in order.
    static std::vector<std::string> names(engine::Node* face) {
        std::vector<std::string> out;
        for (auto* child : face->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            out.push_back(label ? label->getString() : child->getName());
        }
        return out;
    }
    static float leftOf(engine::Label* label) {
        return (label->getPositionX() - label->getContentSize().width / 2) / 2;
    }
    engine::ui::Layout* freshFace(Face& face) {
        engine::ui::Layout* inner = nullptr;
        face.createFrame(0, inner);
        return inner;
    }
};

TEST_F(InstallationFaceTest, ByteCountKeysCountOmegaOnceAndFillFourPlates) {
    Face face({Face::KeyCentring::BYTE_COUNT});
    struct Case {
        int key;
        std::string text;
        float left;
    } cases[] = {
        {1, "0.05Ω", 20},     // 6 bytes, n 5: 40 face pixels
        {1, "NULL 0.05Ω", 0}, // 11 bytes, n 10
        {2, "", 120},         // the plate alone, the label at its middle
        {4, "AC", 272},       // (80 - 16) / 2 + 240
        {3, "ΩΩ", 188},       // only one "Ω" is discounted: n 3, (80 - 24) / 2 = 28 after 160
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* inner = freshFace(face);
        face.drawFKey(inner, c.key, c.text);
        ASSERT_EQ(inner->getChildrenCount(), 2u);
        EXPECT_EQ(inner->getChildren().at(0)->getName(), "fkey" + std::to_string(c.key));
        auto* label = dynamic_cast<engine::Label*>(inner->getChildren().at(1));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(leftOf(label), c.left, 0.01);
    }
}

TEST_F(InstallationFaceTest, WaitDialShowsTheStepAndCoversTheStepsToCome) {
    Face face({Face::KeyCentring::BYTE_COUNT});
    struct Case {
        int level;
        std::uint64_t ms;
        const char* picture;
        int squares;
    } cases[] = {
        {2, 2500, "Q113/wait_002.png", 5}, {1, 0, "Q113/wait_000.png", 7},    {1, 3500, "Q113/wait_007.png", 0},
        {1, 4000, "Q113/wait_000.png", 0}, {3, 1400, "Q113/wait_000.png", 7}, {0, 9000, "Q113/wait_000.png", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.ms));
        face.noise().type = c.level;
        face.noise().waitMs = c.ms;
        auto* inner = freshFace(face);
        face.redrawMesuring(inner);
        const auto shown = names(inner);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), c.picture);
        EXPECT_EQ(static_cast<int>(shown.size()) - 1, c.squares);
    }
}

TEST_F(InstallationFaceTest, WiringStripTestsWholeWords) {
    Face face({Face::KeyCentring::BYTE_COUNT});
    auto* inner = freshFace(face);
    Face::drawWiringIndicator(inner, "LIVE ", "LIVE", "NG");
    EXPECT_EQ(names(inner), (std::vector<std::string>{"L-PE", " L-N", "Q113/wiring_nolive.png", "Q113/wiring_live.png",
                                                      "Q113/wiring_ng_mark.png", "Q113/wiring_ng.png"}));
}

} // namespace
