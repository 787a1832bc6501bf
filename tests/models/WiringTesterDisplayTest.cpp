// Wiring testers and the phase checker: which pictures their displays light
// and where, the blink of a result opened from the detail screen, the phase
// checker's own blink timer, and a screenshot of each display with a typical
// reading (artifacts/wiring-*.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "MeterTestSupport.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ109BT.h"
#include "models/RAZI108ZA.h"
#include "models/VORI107RE.h"
#include "support/PictureCompare.h"

using modeltest::ModelTest;
using modeltest::ModelWithLink;

namespace {

// Turns a raw line into a record, builds the model's display from it and checks the result in two
// ways: by the names of the pictures shown in the node tree, and, where things could overlap, by
// the pixels of the display drawn into a texture. The detail-opened flag is read through static
// functions of the model classes, so it outlives a single display: createMeasDetail sets it and a
// later display of a blinking result takes it. The order of calls inside the blink tests therefore
// matters, as does the frame time passed to the phase checker, whose timer lives in the model.
class WiringTesterDisplayTest : public ModelTest {
protected:
    // The defaults stand for a finished reading in the visible half of the blink. A test of hidden
    // pictures passes blink as false.
    template <typename Model>
    static engine::Node* display(ModelWithLink<Model>& m, const std::string& line, bool measuring = false,
                                 bool blink = true, float frameTime = 0) {
        return m.model->createDisplay(m.record(line), measuring, blink, frameTime);
    }
    // Keeps the names that begin with the folder, cuts the folder off and leaves them in the order
    // shownPictures gives, so a row of digits can be compared as one list.
    static std::vector<std::string> digitsShown(engine::Node* root, const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& name : shownPictures(root))
            if (name.rfind(folder, 0) == 0) out.push_back(name.substr(folder.size()));
        return out;
    }
    static bool shot(engine::Node* display, const std::string& file) {
        auto* plate = engine::LayerColor::create(engine::Color4B(236, 238, 232, 255), display->getContentSize().width,
                                                 display->getContentSize().height);
        plate->addChild(display);
        return writeScreenshot(plate, file);
    }
    // The descendant picture of that name.
    static engine::Node* picture(engine::Node* root, const std::string& name) { return findByName(root, name); }

    // The display drawn at scale 1 over the light face colour, rows from the top.
    static Picture render(engine::Node* display) {
        auto* plate = engine::LayerColor::create(engine::Color4B(236, 238, 232, 255), display->getContentSize().width,
                                                 display->getContentSize().height);
        plate->addChild(display);
        // Adding a half before the cut to int rounds to the nearest pixel: a width of 449.6 gives
        // 450, where the cut alone would give 449.
        auto* target = engine::RenderTexture::create(int(plate->getContentSize().width + 0.5f),
                                                     int(plate->getContentSize().height + 0.5f));
        target->beginWithClear(0, 0, 0, 1);
        target->draw(plate);
        target->end();
        engine::Image* image = target->newImage();
        // The pixels are taken out before the image is released, because the image must not be
        // touched after that.
        Picture out = PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight());
        image->release();
        return out;
    }
    // Dark grey LCD ink, and the red of faults and badges.
    static bool isDark(const std::uint8_t* p) {
        // The brightest channel must stay under 110 and the channels within 30 of one another. 40,
        // 45, 50 counts as ink; 60, 100, 60 is dark enough but too green.
        return std::max({p[0], p[1], p[2]}) < 110 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 30;
    }
    // Red has to stand clear of green by more than 80 as well: 200, 60, 60 counts, while 160, 100,
    // 100 fails with a difference of 60.
    static bool isRed(const std::uint8_t* p) { return p[0] > 150 && p[1] < 110 && p[2] < 110 && p[0] - p[1] > 80; }
    // Red pixels within a layout rectangle (y up) of the picture.
    static int redIn(const Picture& picture, const engine::Rect& r) {
        int red = 0;
        // Layout y grows upward and picture rows grow downward, so the rectangle's top edge gives
        // the first row. In a picture 600 high, y 300 to 340 becomes rows 260 to 299. Both
        // directions are clamped to the picture, so a rectangle that sticks out reads no pixel
        // beyond it.
        for (int y = std::max(0, int(picture.height - r.getMaxY()));
             y < std::min(picture.height, int(picture.height - r.getMinY())); ++y)
            for (int x = std::max(0, int(r.getMinX())); x < std::min(picture.width, int(r.getMaxX())); ++x)
                red += isRed(picture.at(x, y));
        return red;
    }
};

// The second value can overrule the result word: 正常 with 1.5 gives the ok picture, with Hi the
// nc_e_hiv one and with an empty field nc_e. A result word the model does not know adds nothing to
// the name, which then ends in the underscore.
TEST_F(WiringTesterDisplayTest, Q107ResultPictureFollowsResultAndSecondValue) {
    ModelWithLink<VORI107RE> q107;
    const struct {
        const char* line;
        const char* picture;
    } rows[] = {
        {"VORI107RE,3W,101,V,正常,1.5,V,", "Q107/lcd/result_3w_ok.png"},
        {"VORI107RE,3W,101,V,正常,Hi,V,", "Q107/lcd/result_3w_nc_e_hiv.png"},
        {"VORI107RE,3W,101,V,正常,,V,", "Q107/lcd/result_3w_nc_e.png"},
        {"VORI107RE,3W,101,V,L-N逆接続,1.2,V,", "Q107/lcd/result_3w_rev_ln.png"},
        {"VORI107RE,3W,101,V,何か,1.2,V,", "Q107/lcd/result_3w_.png"},
    };
    for (const auto& r : rows) EXPECT_TRUE(has(shownPictures(display(q107, r.line)), r.picture)) << r.line;
    // The second value need not be a well-formed number for the ok name: 1 ¥5 gives it just as 1.5
    // does.
    EXPECT_EQ(VORI107RE::resultPictureName("3W", "正常", "1 ¥5"), "result_3w_ok");
    // The wiring name goes into the file name in lower case, Ab as ab, and the é must come through
    // whole.
    EXPECT_EQ(VORI107RE::resultPictureName("Ab-é", "E未接続", ""), "result_ab-é_nc_e");
    EXPECT_FALSE(VORI107RE::isNumberText("Hi"));
    // ValueSyntax::isValue takes the empty text but isNumberText refuses it, in line with the nc_e
    // picture for an empty second value above.
    EXPECT_FALSE(VORI107RE::isNumberText(""));
    EXPECT_TRUE(VORI107RE::isNumberText(">20.0"));

    auto* start = display(q107, "VORI107RE,START", true);
    // The whole list is compared, so a START display with digits or a result picture would fail
    // here.
    EXPECT_EQ(shownPictures(start), (std::vector<std::string>{"Q107/lcd/measuring.png", "Q107/lcd/lcd_default.png"}));
}

TEST_F(WiringTesterDisplayTest, Q107MeasuringDecodesResultFacesAheadWithinTheLimit) {
    ModelWithLink<VORI107RE> q107;
    auto& cache = engine::TextureCache::getInstance();
    // The cache is a single shared instance. Dropping what earlier tests left pending keeps the
    // counts below to the pictures this display asks for.
    cache.cancelPrefetch();
    display(q107, "VORI107RE,START", true);
    auto& prefetcher = cache.getPrefetcher();
    // Decoding may still be under way when display returns; without the wait the count could be
    // read too early.
    prefetcher.waitUntilIdle();
    EXPECT_GE(prefetcher.heldCount(), 1u);
    EXPECT_LE(prefetcher.heldBytes(), prefetcher.byteLimit());
    // The first result of the table is ready, and taken by its first drawing
    // (no room is left, so nothing else comes in meanwhile).
    prefetcher.setByteLimit(0);
    const std::size_t kept = prefetcher.heldCount();
    EXPECT_TRUE(has(shownPictures(display(q107, "VORI107RE,3W,101,V,正常,1.5,V,", true)), "Q107/lcd/result_3w_ok.png"));
    // One fewer means the ok picture was taken out of the prefetcher for drawing, while the other
    // pictures stay held.
    EXPECT_EQ(prefetcher.heldCount(), kept - 1);
    // The limit belongs to the shared cache, so it must go back to its usual value for the tests
    // that follow. The checks above are EXPECTs, so a failure there does not skip this line.
    prefetcher.setByteLimit(engine::TextureCache::PREFETCH_BYTES);
    cache.cancelPrefetch();
}

TEST_F(WiringTesterDisplayTest, Q107DigitsWalkTheValueAndPadTheSecondValue) {
    ModelWithLink<VORI107RE> q107;
    auto* d = display(q107, "VORI107RE,3W,<0.25,V,正常,1.5,V,");
    const auto shown = shownPictures(d);
    EXPECT_TRUE(has(shown, "Q107/ltgt_lt.png"));
    EXPECT_EQ(countHolding(shown, "Q107/seg/seg_"), 6); // 0, 2, 5 and 1, dot, 5
    // The Value's digits 0, 2, 5 follow each other by w/2 + 15 (no gap for the ".").
    std::vector<float> xs;
    // Both values use the same digit pictures. Height tells them apart: those above y 300 belong
    // to the first value.
    for (auto* child : d->getChildren())
        if (child->getName().rfind("Q107/seg/seg_", 0) == 0 && child->getPositionY() > 300)
            xs.push_back(child->getPositionX());
    ASSERT_EQ(xs.size(), 3u);
    const float w = d->getChildren().at(0)->getContentSize().width;
    (void)w;
    // A cell spent on the point would make the step from 0 to 2 wider than the step from 2 to 5.
    EXPECT_FLOAT_EQ(xs[1] - xs[0], xs[2] - xs[1]);
    // Value2 "1.5": two blank cells of 17 before the 1 at x 30.
    auto* one = picture(d, "Q107/seg/seg_1.png");
    ASSERT_NE(one, nullptr);
    // The position is the centre of the picture, hence the half width on top of the left edge 30
    // and the two blanks. For a picture 40 wide that is 84.
    EXPECT_FLOAT_EQ(one->getPositionX(), 30 + 34 + one->getContentSize().width / 2);
    // Five digits: only four drawn.
    EXPECT_EQ(countHolding(shownPictures(display(q107, "VORI107RE,3W,101,V,正常,12345,V,")), "Q107/seg/seg_"), 7);
}

TEST_F(WiringTesterDisplayTest, BlinkingResultsFollowThePhaseUntilTheDetailOpensThem) {
    ModelWithLink<VORI107RE> q107;
    // Blink is false here, so the result picture exists but is hidden, and its _blk twin is seen
    // in its place.
    auto* hidden = display(q107, "VORI107RE,3W,0,V,N未接続,0,V,", false, false);
    ASSERT_NE(picture(hidden, "Q107/lcd/result_3w_nc_n.png"), nullptr);
    EXPECT_FALSE(picture(hidden, "Q107/lcd/result_3w_nc_n.png")->isVisible());
    EXPECT_TRUE(picture(hidden, "Q107/lcd/result_3w_nc_n_blk.png")->isVisible());

    // Opening the detail sets the flag. The next blinking result then blinks by an action of its
    // own instead of following the blink argument.
    q107.model->createMeasDetail(fields(q107.record("VORI107RE,3W,0,V,N未接続,0,V,")), {400, 300});
    auto* normal = display(q107, "VORI107RE,3W,101,V,正常,1.5,V,", false, false);
    EXPECT_TRUE(VORI107RE::detailOpened()); // a result that does not blink leaves it set
    EXPECT_TRUE(picture(normal, "Q107/lcd/result_3w_ok.png")->isVisible());
    auto* own = display(q107, "VORI107RE,3W,0,V,N未接続,0,V,", false, false);
    // The blinking result has used up the flag, so one opening serves one such display.
    EXPECT_FALSE(VORI107RE::detailOpened());
    EXPECT_EQ(picture(own, "Q107/lcd/result_3w_nc_n.png")->getNumberOfRunningActions(), 1u);

    ModelWithLink<DUVA108DAV> r108;
    r108.model->createMeasDetail(fields(r108.record("OVKQ108A ,1P,E未接続,,,,,,,,,,,,,,")), {400, 300});
    auto* r = display(r108, "OVKQ108A ,1P,E未接続,202,V,,,,,,,,,,,,", false, false);
    // Blink is false again, yet the picture runs its own action because the detail was opened just
    // before.
    EXPECT_EQ(picture(r, "R108U/lcd/result_200_nc_e.png")->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(has(shownPictures(r), "R108U/lcd/result_200_nc_e_blk.png"));
}

// The second value decides what else is lit. With >20.0 V the N-E off mark stays dark although the
// field says OFF, and the V mark is lit; with 1.5 V it is the other way round. Ohms light the ohm
// mark and the N-E on mark.
TEST_F(WiringTesterDisplayTest, Q108ThreePolesShowTheNeCheckAndSecondValue) {
    ModelWithLink<RAZI108ZA> q108;
    const struct {
        const char* name;
        const char* line;
        std::vector<std::string> lit;
        // In the row with two poles seg_1.png stands for the second value: 265 holds no 1, so a
        // lit 1 could come from 1.5 alone.
        std::vector<std::string> unlit;
    } rows[] = {
        {"N-E off beyond 20 V",
         "RAZI108ZA,3P,正常,101,V,>20.0,V,,OFF,,",
         {"Q108/lcd/result_3p_ok.png", "Q108/lcd/result_v.png", "Q108/ltgt_gt.png"},
         {"Q108/lcd/result_ne_off.png", "Q108/lcd/result_ne_on.png"}},
        {"N-E off",
         "RAZI108ZA,3P,正常,101,V,1.5,V,ON,OFF,ON,",
         {"Q108/lcd/result_ne_off.png", "Q108/lcd/result_inv.png", "Q108/lcd/result_live.png"},
         {"Q108/lcd/result_v.png"}},
        {"ohms",
         "RAZI108ZA,3P,L-E逆接続,101,V,12.5,Ω,,,,",
         {"Q108/lcd/result_ne_on.png", "Q108/lcd/result_ohm.png"},
         {}},
        {"two poles",
         "RAZI108ZA,2P,過電圧,265,V,1.5,V,,,,",
         {"Q108/lcd/result_2p_err_v.png"},
         {"Q108/lcd/result_ne_on.png", "Q108/seg/seg_1.png"}},
    };
    for (const auto& r : rows) {
        const auto shown = shownPictures(display(q108, r.line));
        for (const auto& p : r.lit) EXPECT_TRUE(has(shown, p)) << r.name << ": " << p;
        for (const auto& p : r.unlit) EXPECT_FALSE(has(shown, p)) << r.name << ": " << p;
    }
    // ">20.0": one blank cell, then 2, 0, the dot, 0.
    const auto gt = digitsShown(display(q108, "RAZI108ZA,3P,正常,101,V,>20.0,V,,OFF,,"), "Q108/seg/");
    // The first three names are the value 101. The > sign is missing from the list because its
    // picture lies outside the seg folder.
    EXPECT_EQ(gt, (std::vector<std::string>{"seg_1.png", "seg_0.png", "seg_1.png", "seg_2.png", "seg_0.png",
                                            "seg_dot.png", "seg_0.png"}));
    // A line that stops after the result shows the default face alone, with no digits left over.
    EXPECT_EQ(shownPictures(display(q108, "RAZI108ZA,3P,正常")), std::vector<std::string>{"Q108/lcd/lcd_default.png"});
}

TEST_F(WiringTesterDisplayTest, R108UVoltageFaceAndResultFaces) {
    ModelWithLink<DUVA108DAV> r108;
    auto* volt = display(r108, "OVKQ108A ,2P,VOLT,101,V,,,1.2,V,,,,,,,,");
    EXPECT_EQ(shownPictures(volt), std::vector<std::string>{"R108U/lcd/lcd_volts_2p.png"});
    // The voltages on this face are not pictures, so the number of children has to prove them: one
    // face plus twice a value and a unit. The empty pair between 101 V and 1.2 V adds nothing.
    EXPECT_EQ(volt->getChildrenCount(), 5u); // the face and two value-and-unit pairs
    const struct {
        // The first and third rows carry the same OFF and ON in the same two fields, yet the N-E
        // off and live marks are lit in the third and dark in the first, whose second value is
        // >20.0 V.
        const char* line;
        std::vector<std::string> lit;
        std::vector<std::string> unlit;
    } rows[] = {
        {"OVKQ108A ,3P,正常,101,V,,,,,>20.0,V,OFF,,ON,,,",
         {"R108U/lcd/result_3p_ok.png", "R108U/lcd/result_v.png", "Q108/ltgt_gt.png"},
         {"R108U/lcd/result_live.png", "R108U/lcd/result_ne_off.png"}},
        {"OVKQ108A ,2P,,101,V,,,,,,,,,,,,", {"R108U/lcd/result_2p.png"}, {}},
        {"OVKQ108A ,3P,E未接続,101,V,,,,,,,OFF,ON,ON,,,",
         {"R108U/lcd/result_3p_nc_e.png", "R108U/lcd/result_ne_off.png", "R108U/lcd/result_inv.png",
          "R108U/lcd/result_live.png"},
         {"R108U/lcd/result_v.png"}},
    };
    for (const auto& r : rows) {
        const auto shown = shownPictures(display(r108, r.line));
        for (const auto& p : r.lit) EXPECT_TRUE(has(shown, p)) << r.line << ": " << p;
        for (const auto& p : r.unlit) EXPECT_FALSE(has(shown, p)) << r.line << ": " << p;
    }
    // "<" and digits: the inserted blank moves the pen by 49.142857.
    auto* lt = display(r108, "OVKQ108A ,2P,正常,<5,V,,,,,,,,,,,,");
    // This model draws its digits with pictures from the Q108 folder.
    auto* five = picture(lt, "Q108/seg/seg_5.png");
    ASSERT_NE(five, nullptr);
    // 160 is the left edge of the first cell and the half width leads to the centre. The tolerance
    // is there because a float cannot hold the step of 49.142857 exactly.
    EXPECT_NEAR(five->getPositionX(), 160 + 49.142857 + five->getContentSize().width / 2, 1e-3);
    // The line lacks the model's tag, so its record is empty. The display must still be a node,
    // without children, and not null.
    EXPECT_EQ(display(r108, "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t")->getChildrenCount(), 0u);
}

// The single-phase 200 V faces: the wiring name "1P 200V" ends before the
// red result text begins, and the L1-E and L2-E voltages shown beside the
// digits stand clear of the red Inv and Live badges.
TEST_F(WiringTesterDisplayTest, R108USinglePhaseTextsStayClearOfEachOther) {
    ModelWithLink<DUVA108DAV> r108;
    for (const char* result : {"電圧異常", "L-N逆接続", "L-E逆接続", "N-E逆接続", "L1-E逆接続", "L2-E逆接続", "E未接続",
                               "N未接続", "N-E判定不可"}) {
        SCOPED_TRACE(result);
        // Both side voltages and four ON fields are filled in, so labels and badges are drawn
        // together and an overlap would show.
        const std::string line = std::string("OVKQ108A ,1P,") + result + ",<5,V,202,V,101,V,,,,ON,ON,ON,ON,";
        engine::Node* d = display(r108, line);
        const Picture picture = render(d);
        // The top line of the result panel (picture rows 70 to 135 of the
        // 700 x 1000 face shown at 0.7 from y = 714).
        int lastDark = -1, firstRed = picture.width;
        // Scaled by 0.7, picture rows 70 and 135 become 49 and 94.5; the scan covers the same span
        // moved up by 10 rows.
        for (int y = 39; y < 85; ++y)
            for (int x = 30; x < 450; ++x) {
                // lastDark ends as the rightmost dark column and firstRed as the leftmost red one.
                // Their starting values, -1 and the picture width, mean that nothing was found,
                // which the two ASSERTs below rule out before the gap is judged.
                if (isDark(picture.at(x, y))) lastDark = std::max(lastDark, x);
                if (isRed(picture.at(x, y))) firstRed = std::min(firstRed, x);
            }
        ASSERT_GE(lastDark, 0) << "the wiring name is drawn";
        ASSERT_LT(firstRed, picture.width) << "the result is drawn in red";
        // At least four columns must lie between the two texts: with the last dark column at 200,
        // red may begin at 205 but not at 204.
        EXPECT_LT(lastDark + 4, firstRed);
        int labels = 0;
        for (engine::Node* child : d->getChildren()) {
            // The voltages and units are labels while the badges are pictures, so the cast picks
            // out just the texts to test.
            if (!dynamic_cast<engine::Label*>(child)) continue;
            ++labels;
            // The box of a direct child is in the display's own coordinates, and the display is
            // drawn at scale 1, so the box can be used as a pixel rectangle. Red inside it would
            // belong to a badge.
            EXPECT_EQ(redIn(picture, child->getBoundingBox()), 0) << static_cast<engine::Label*>(child)->getString();
        }
        EXPECT_EQ(labels, 4) << "both voltages with their units";
        // Without this check and the next, the search for red around the labels would also pass if
        // no badge were drawn.
        EXPECT_TRUE(has(shownPictures(d), "R108U/lcd/result_live.png"));
        EXPECT_TRUE(has(shownPictures(d), "R108U/lcd/result_inv.png"));
        if (std::string(result) == "L1-E逆接続") {
            // The display in d already hangs under the plate made by render, so the screenshot
            // gets a new one.
            EXPECT_TRUE(shot(display(r108, line), "wiring-R108U-1p.png"));
        }
    }
}

// The Q107's and Q108's second value: its decimal point stands above the
// bottom edge of the face's frame, not on it.
TEST_F(WiringTesterDisplayTest, SecondValueDecimalPointStandsAboveTheFrame) {
    ModelWithLink<VORI107RE> q107;
    ModelWithLink<RAZI108ZA> q108;
    const std::pair<engine::Node*, const char*> displays[] = {
        {display(q107, "VORI107RE,3W,101,V,正常,1.5,V,"), "Q107/seg/seg_dot.png"},
        {display(q108, "RAZI108ZA,3P,正常,101,V,1.5,V,,,,"), "Q108/seg/seg_dot.png"}};
    for (const auto& [d, name] : displays) {
        SCOPED_TRACE(name);
        engine::Node* dot = picture(d, name);
        ASSERT_NE(dot, nullptr);
        // The box is given in the parent's coordinates; it can be held against picture rows
        // because the parent is the display itself.
        ASSERT_EQ(dot->getParent(), d);
        const engine::Rect box = dot->getBoundingBox();
        const Picture picture = render(d);
        // The frame's grey-green bottom edge, found up the middle column.
        int frameTop = -1;
        // The walk goes up from the bottom row and ends at the first row that no longer matches
        // after a match, so frameTop is the upper edge of the lowest band, counted from the
        // bottom. With a band at rows 580 to 585 of 600 it ends as 20.
        for (int y = picture.height - 1; y > picture.height / 2; --y) {
            // Grey-green means that green is the strongest channel and neither red nor green is
            // bright: 100, 120, 105 matches, while an even grey of 100 does not.
            const std::uint8_t* p = picture.at(picture.width / 2, y);
            if (p[0] < 130 && p[1] < 140 && p[1] > p[0] && p[1] > p[2])
                frameTop = picture.height - y;
            else if (frameTop >= 0)
                break;
        }
        // If no edge were found, frameTop would still be -1 and the comparison below would pass
        // for a point at any height from 0 up.
        ASSERT_GT(frameTop, 0);
        EXPECT_GE(box.getMinY(), frameTop) << "frame up to " << frameTop;
        // And it is seen: its middle is dark.
        const std::uint8_t* middle = picture.at(int(box.getMidX()), picture.height - 1 - int(box.getMidY()));
        // The channels are bytes and would be printed as characters without the casts.
        EXPECT_TRUE(isDark(middle)) << int(middle[0]) << "," << int(middle[1]) << "," << int(middle[2]);
    }
}

// Words are matched as they stand: START leaves the S dark, while START with a blank behind it
// lights R, S and T. The result can also overrule the wiring: V結線 lights vcon.png and leaves
// delta.png dark although the wiring field says Δ結線.
TEST_F(WiringTesterDisplayTest, Q109LightsItsSegmentsAndLed) {
    ModelWithLink<OVKQ109BT> q109;
    const struct {
        const char* name;
        const char* payload;
        std::vector<std::string> lit;
        std::vector<std::string> unlit;
    } rows[] = {
        {"delta normal",
         "Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,",
         {"Q109/lcd/delta.png", "Q109/lcd/correct.png", "Q109/lcd/normal.png", "Q109/lcd/vmode.png",
          "Q109/lcd/green_bar.png"},
         {"Q109/lcd/red_bar.png"}},
        {"V connection, reversed order",
         "Δ結線,V結線,200,V,201,V,<10,V,116,Ohm,逆相,,",
         {"Q109/lcd/vcon.png", "Q109/lcd/reverse.png", "Q109/lcd/syonari3.png", "Q109/lcd/ohmmode.png",
          "Q109/lcd/red_bar.png"},
         {"Q109/lcd/delta.png"}},
        {"START record",
         "単相,START,1,V,2,V,,,3,V,,,",
         {"Q109/lcd/single.png"},
         {"Q109/lcd/S.png", "Q109/lcd/green_bar.png", "Q109/lcd/red_bar.png"}},
        {"START with a blank",
         "単相,START ,1,V,2,V,,,3,V,,,",
         {"Q109/lcd/R.png", "Q109/lcd/S.png", "Q109/lcd/T.png"},
         {}},
        {"undecided",
         "単相,N E判定不可,1,V,2,V,,,3,V,,,",
         {"Q109/lcd/ng.png", "Q109/lcd/warn.png", "Q109/lcd/N.png", "Q109/lcd/E.png", "Q109/lcd/red_bar.png"},
         {}},
    };
    for (const auto& r : rows) {
        const auto shown = shownPictures(display(q109, std::string("OVKQ109BT,") + r.payload));
        for (const auto& p : r.lit) EXPECT_TRUE(has(shown, p)) << r.name << ": " << p;
        for (const auto& p : r.unlit) EXPECT_FALSE(has(shown, p)) << r.name << ": " << p;
    }
    // Digits right-aligned on four cells: "0.4" (3 bytes, a point) starts two cells right of x 160.
    auto* value = OVKQ109BT::createValue("0.4", {480, 300});
    ASSERT_EQ(value->getChildrenCount(), 3u);
    // The point takes no cell of its own, so two digits leave two of the four cells of 50 free.
    EXPECT_FLOAT_EQ(value->getChildren().at(0)->getPositionX(), 160 + 2 * 50);
    auto* three = OVKQ109BT::createValue("123", {480, 810});
    // Three digits without a point leave one cell free.
    EXPECT_FLOAT_EQ(three->getChildren().at(0)->getPositionX(), 160 + 50);
    // OL is a single picture and not a row of letters.
    EXPECT_EQ(OVKQ109BT::createValue("OL", {480, 300})->getChildrenCount(), 1u);
    // A leading blank leads to an empty node, not to digits moved to the right.
    EXPECT_EQ(OVKQ109BT::createValue(" 12", {480, 300})->getChildrenCount(), 0u);
    // A caller of createSprite has to expect null for a number that has no picture.
    EXPECT_EQ(OVKQ109BT::createSprite(30), nullptr);
    EXPECT_EQ(OVKQ109BT::createSprite(99), nullptr);
    // Called on the model directly, because the helper would first turn this untagged line into an
    // empty record. The frame time of 1 second would be enough for a blink step if the thirteen
    // fields were accepted.
    EXPECT_EQ(q109.model->createDisplay("a,b,c,d,e,f,g,h,i,j,k,l,m", false, true, 1.0f)->getChildrenCount(), 0u);
    EXPECT_EQ(q109.model->blinkStep, 0); // a short record leaves the timer alone
}

TEST_F(WiringTesterDisplayTest, Q109BlinkTimerStepsOncePerFrameAndShowsReversedLettersInTurn) {
    ModelWithLink<OVKQ109BT> q109;
    const std::string reversed = "OVKQ109BT,Δ結線,R T逆接続,1,V,2,V,3,V,4,V,逆相,ON!,";
    struct Frame {
        float dt;
        int step;
        bool r, t;
    };
    // A step needs half a second of gathered frame time, and a frame makes one step at most. 1.7
    // gives step 1 and its rest is dropped, since the next 0.3 does not step; 0.3 and 0.2 together
    // give step 2, then come 3 and 0 again. R is hidden in step 1 and T in step 3.
    const Frame frames[] = {{1.7f, 1, false, true},
                            {0.3f, 1, false, true},
                            {0.2f, 2, true, true},
                            {0.5f, 3, true, false},
                            {0.5f, 0, true, true}};
    for (const auto& f : frames) {
        const bool visibleBefore = q109.model->blinkVisible; // the ohm mark is made before the timer steps
        auto* d = display(q109, reversed, false, false, f.dt);
        EXPECT_EQ(q109.model->blinkStep, f.step) << f.dt;
        EXPECT_EQ(picture(d, "Q109/lcd/R.png")->isVisible(), f.r) << f.step;
        EXPECT_EQ(picture(d, "Q109/lcd/T.png")->isVisible(), f.t) << f.step;
        EXPECT_EQ(picture(d, "Q109/lcd/ohm.png")->isVisible(), visibleBefore);
        // The frame around the ohm mark is not made as long as the detail screen has not been
        // opened.
        EXPECT_EQ(picture(d, "Q109/lcd/ohmwaku.png"), nullptr);
    }
    // Opened from the detail screen: steady pictures and the frame of the blinking ohm mark.
    display(q109, reversed, false, false, 0.5f); // step 1
    q109.model->createMeasDetail(fields(q109.record(reversed)), {400, 300});
    auto* detail = display(q109, reversed, false, false, 0);
    EXPECT_TRUE(picture(detail, "Q109/lcd/R.png")->isVisible());
    EXPECT_TRUE(picture(detail, "Q109/lcd/ohm.png")->isVisible());
    EXPECT_NE(picture(detail, "Q109/lcd/ohmwaku.png"), nullptr);
}

// The checks cover the writing of the files, not what the pictures show. A new display is built
// for each shot because the shot hangs it under a plate of its own.
TEST_F(WiringTesterDisplayTest, ScreenshotsOfTypicalReadings) {
    ModelWithLink<VORI107RE> q107;
    ModelWithLink<RAZI108ZA> q108;
    ModelWithLink<DUVA108DAV> r108;
    ModelWithLink<OVKQ109BT> q109;
    EXPECT_TRUE(shot(display(q107, "VORI107RE,3W,101,V,L-N逆接続,1.5,V,NOISE"), "wiring-Q107.png"));
    EXPECT_TRUE(shot(display(q108, "RAZI108ZA,3P,正常,101,V,>20.0,V,ON,OFF,ON,"), "wiring-Q108.png"));
    EXPECT_TRUE(shot(display(r108, "OVKQ108A ,3P,正常,<5,V,,,,,12.5,Ohm,,ON,,,,"), "wiring-R108U.png"));
    EXPECT_TRUE(shot(display(r108, "OVKQ108A ,3P,VOLT,101,V,100,V,1.2,V,,,,,,,,"), "wiring-R108U-volt.png"));
    EXPECT_TRUE(shot(display(q109, "OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,ON,ON"), "wiring-Q109.png"));
}

} // namespace
