/*
 * Checks that script text becomes a list of steps and that a step becomes touch phases. parse() is
 * fed whole scripts and its steps are compared field by field; then it gets faulty scripts, where
 * it must fail with an error that names the line. phasesOf() is given steps filled in by hand, so
 * the geometry of drags and pinches is checked apart from the parser. Nothing here sends a touch
 * to a scene.
 */
#include "app/TouchScript.h"

#include <gtest/gtest.h>

namespace {

using Kind = TouchScript::Step::Kind;
using Code = engine::EventTouch::EventCode;

TEST(TouchScriptTest, ParsesEveryStepWithItsLine) {
    std::string error;
    auto script = TouchScript::parse("# a session\n"
                                     "tap 540 960\n"
                                     "  drag 10 20 30.5 40\r\n"
                                     "drag 0 0 100 0 4\n"
                                     "\n"
                                     "pinch 500 800 100 300 5\n"
                                     "type 12.5 mA  ok\n"
                                     "delete\n"
                                     "delete 3\n"
                                     "clear\n"
                                     "return\n"
                                     "wait 0.25\n"
                                     "screenshot out/first shot.png \n"
                                     "background\nforeground\nrotate\nquit\n"
                                     "pause 1.5\n"
                                     "settle\n"
                                     "settle 4.5",
                                     &error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps();
    // The checks below index up to s[17], so a wrong count has to end the test here.
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s[0].kind, Kind::Tap);
    EXPECT_EQ(s[0].line, 2);
    EXPECT_FLOAT_EQ(s[0].x, 540);
    EXPECT_FLOAT_EQ(s[0].y, 960);
    EXPECT_EQ(s[1].kind, Kind::Drag);
    EXPECT_EQ(s[1].line, 3);
    // The line of this drag is indented and ends in \r\n, and neither may spoil its numbers.
    EXPECT_FLOAT_EQ(s[1].x2, 30.5f);
    // The fifth argument of a drag is optional; without it the parser fills in the default number
    // of moves.
    EXPECT_EQ(s[1].steps, TouchScript::DEFAULT_MOVES);
    EXPECT_EQ(s[2].steps, 4);
    EXPECT_EQ(s[3].kind, Kind::Pinch);
    EXPECT_FLOAT_EQ(s[3].startDistance, 100);
    EXPECT_FLOAT_EQ(s[3].endDistance, 300);
    EXPECT_EQ(s[3].steps, 5);
    EXPECT_EQ(s[4].kind, Kind::Type);
    EXPECT_EQ(s[4].text, "12.5 mA  ok"); // inner blanks kept
    EXPECT_EQ(s[5].kind, Kind::Delete);
    EXPECT_EQ(s[5].steps, 1);
    EXPECT_EQ(s[6].kind, Kind::Delete);
    EXPECT_EQ(s[6].steps, 3);
    EXPECT_EQ(s[7].kind, Kind::Clear);
    EXPECT_EQ(s[8].kind, Kind::Return);
    EXPECT_EQ(s[9].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(s[9].seconds, 0.25);
    EXPECT_EQ(s[10].kind, Kind::Screenshot);
    // The blank inside the file name belongs to it, the one at the end of the line does not.
    EXPECT_EQ(s[10].text, "out/first shot.png");
    EXPECT_EQ(s[11].kind, Kind::Background);
    EXPECT_EQ(s[12].kind, Kind::Foreground);
    EXPECT_EQ(s[13].kind, Kind::Rotate);
    EXPECT_EQ(s[14].kind, Kind::Quit);
    EXPECT_EQ(s[14].line, 17);
    EXPECT_EQ(s[15].kind, Kind::Pause);
    EXPECT_DOUBLE_EQ(s[15].seconds, 1.5);
    EXPECT_EQ(s[16].kind, Kind::Settle);
    // A settle without seconds gets the longest time instead of zero.
    EXPECT_DOUBLE_EQ(s[16].seconds, TouchScript::MOST_PAUSE);
    EXPECT_EQ(s[17].kind, Kind::Settle);
    EXPECT_DOUBLE_EQ(s[17].seconds, 4.5);
}

TEST(TouchScriptTest, PickAndPictureNameTheirFile) {
    // The workbook chosen in the import page; the picture the host's picker hands in.
    auto script = TouchScript::parse("pick  books/plan 1.xlsx \npicture plans/floor 2.png");
    // The two blanks after "pick" and the one at the end of its line are dropped, and the last
    // line needs no line end.
    ASSERT_TRUE(script);
    ASSERT_EQ(script->steps().size(), 2u);
    EXPECT_EQ(script->steps()[0].kind, Kind::Pick);
    EXPECT_EQ(script->steps()[0].text, "books/plan 1.xlsx");
    EXPECT_EQ(script->steps()[1].kind, Kind::Picture);
    EXPECT_EQ(script->steps()[1].text, "plans/floor 2.png");
}

// One bad step fails the whole parse, even after good ones: in "wait 1\ntap 1" the first line is
// fine and still no script comes back.
TEST(TouchScriptTest, BadStepsNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"tapp 1 2", "line 1: unknown step \"tapp\""},
        {"wait 1\ntap 1", "line 2: \"tap\" wants X Y"},
        {"tap 1 two", "line 1: \"two\" is not a number of pixels"},
        {"tap 1 inf", "line 1: \"inf\" is not a number of pixels"},
        {"drag 1 2 3 4 0", "line 1: \"0\" is not a number of moves"},
        {"drag 1 2 3", "line 1: \"drag\" wants X1 Y1 X2 Y2 [STEPS]"},
        {"pinch 1 2 -5 10", "line 1: a pinch distance cannot be negative"},
        {"wait -1", "line 1: time of -1 s is not between 0"},
        {"wait soon", "line 1: \"soon\" is not a number of seconds"},
        {"pause 61", "line 1: a pause of more than 60 s"},
        {"settle 61", "line 1: a settle of more than 60 s"},
        {"settle 1 2", "line 1: \"settle\" wants [SECONDS]"},
        {"type", "line 1: \"type\" wants the text to type"},
        {"screenshot   ", "line 1: \"screenshot\" wants a file name"},
        {"pick", "line 1: \"pick\" wants a file name"},
        {"picture ", "line 1: \"picture\" wants a file name"},
        {"\n\nquit now", "line 3: \"quit\" wants no arguments"},
        {"delete 0", "line 1: \"0\" is not a number of characters from 1 to 10000"},
        {"delete 10001", "line 1: \"10001\" is not a number of characters"},
        {"delete 2 3", "line 1: \"delete\" wants [COUNT]"},
        {"clear all", "line 1: \"clear\" wants no arguments"},
    };
    // The expected message is searched for inside the error, so a row may give just the start of a
    // longer text.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TouchScript::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
    // A file that cannot be opened fails the same way, but its error names the path, as there is
    // no line to name.
    std::string error;
    EXPECT_FALSE(TouchScript::load("/no/such/script.txt", &error));
    EXPECT_NE(error.find("cannot open touch script \"/no/such/script.txt\""), std::string::npos) << error;
}

// Four moves from (0, 100) to (40, 20) go 10 right and 20 down in value each. With the begin and
// the end that makes 6 phases; the last move already reaches the target and the end repeats that
// point.
TEST(TouchScriptTest, DragMovesInEqualPartsAndEndsAtTheTarget) {
    TouchScript::Step drag;
    drag.kind = Kind::Drag;
    drag.x = 0;
    drag.y = 100;
    drag.x2 = 40;
    drag.y2 = 20;
    drag.steps = 4;
    const auto phases = TouchScript::phasesOf(drag);
    ASSERT_EQ(phases.size(), 6u);
    EXPECT_EQ(phases.front().code, Code::BEGAN);
    EXPECT_EQ(phases.back().code, Code::ENDED);
    const float xs[] = {0, 10, 20, 30, 40, 40};
    const float ys[] = {100, 80, 60, 40, 20, 20};
    for (std::size_t i = 0; i < phases.size(); ++i) {
        // The first and last phases were checked above; the ones between them must be moves.
        if (i > 0 && i + 1 < phases.size()) {
            EXPECT_EQ(phases[i].code, Code::MOVED);
        }
        // Stops before points[0] is read from an empty list.
        ASSERT_EQ(phases[i].points.size(), 1u);
        EXPECT_EQ(phases[i].points[0].id, 0);
        EXPECT_FLOAT_EQ(phases[i].points[0].x, xs[i]);
        EXPECT_FLOAT_EQ(phases[i].points[0].y, ys[i]);
    }
}

// Two moves widen the distance from 100 to 300 by 100 each: x is 450 and 550, then 400 and 600,
// then 350 and 650, and the end repeats the last pair.
TEST(TouchScriptTest, PinchKeepsTwoTouchesAboutTheCentre) {
    TouchScript::Step pinch;
    pinch.kind = Kind::Pinch;
    pinch.x = 500;
    pinch.y = 800;
    pinch.startDistance = 100;
    pinch.endDistance = 300;
    pinch.steps = 2;
    const auto phases = TouchScript::phasesOf(pinch);
    ASSERT_EQ(phases.size(), 4u);
    const float distances[] = {100, 200, 300, 300};
    for (std::size_t i = 0; i < phases.size(); ++i) {
        ASSERT_EQ(phases[i].points.size(), 2u);
        EXPECT_EQ(phases[i].points[0].id, 0);
        EXPECT_EQ(phases[i].points[1].id, 1);
        EXPECT_FLOAT_EQ(phases[i].points[1].x - phases[i].points[0].x, distances[i]);
        // The two x values add up to twice the centre, 2 * 500, however far apart the touches are.
        EXPECT_FLOAT_EQ(phases[i].points[0].x + phases[i].points[1].x, 1000);
        EXPECT_FLOAT_EQ(phases[i].points[0].y, 800);
    }
    // A step left at its defaults gives no touch phases at all.
    TouchScript::Step wait;
    EXPECT_TRUE(TouchScript::phasesOf(wait).empty());
}

} // namespace
