#include "view/PageControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using view::PageControl;
using view::ViewInput;

// The inputs as their page lines, for comparing.
std::vector<std::string> lines(const std::vector<ViewInput>& inputs) {
    static const char* const PHASES[] = {"began", "moved", "ended", "cancelled"};
    std::vector<std::string> out;
    for (const ViewInput& in : inputs) {
        if (in.kind != ViewInput::Kind::Touch) {
            out.push_back(in.kind == ViewInput::Kind::Rotate ? "rotate" : "other");
            continue;
        }
        out.push_back("touch " + std::string(PHASES[int(in.phase)]) + " " + std::to_string(in.id) + " " +
                      std::to_string(int(in.x)) + " " + std::to_string(int(in.y)));
    }
    return out;
}

std::vector<ViewInput> parsed(const std::vector<std::string>& text) {
    std::vector<ViewInput> out;
    for (const std::string& line : text) out.push_back(*ViewInput::parse(line));
    return out;
}

TEST(PageControl, TheLastPageThatActsControlsAndTheTouchesStayWhole) {
    struct Step {
        const char* page;
        std::vector<std::string> sent;
        std::vector<std::string> queued;
        const char* controller; // "" none
    };
    const Step steps[] = {
        {"a", {"touch began 0 10 10", "touch moved 0 20 20"}, {"touch began 0 10 10", "touch moved 0 20 20"}, "a"},
        // b taps while a's finger is down: a's touch is cancelled at its last point first.
        {"b", {"touch began 0 500 500"}, {"touch cancelled 0 20 20", "touch began 0 500 500"}, "b"},
        // a's late moves and release are dropped and take nothing back.
        {"a", {"touch moved 0 30 30", "touch ended 0 30 30"}, {}, "b"},
        {"b", {"touch ended 0 500 500"}, {"touch ended 0 500 500"}, "b"},
        // A release of a touch not down, a begin on one that is.
        {"b", {"touch ended 3 1 1"}, {}, "b"},
        {"b",
         {"touch began 1 5 5", "touch began 1 6 6"},
         {"touch began 1 5 5", "touch cancelled 1 5 5", "touch began 1 6 6"},
         "b"},
        // Keys and buttons act too; "control" only takes control.
        {"a", {"rotate"}, {"touch cancelled 1 6 6", "rotate"}, "a"},
        {"b", {"control"}, {}, "b"},
        {"c", {}, {}, "b"},
    };
    PageControl control;
    const auto now = std::chrono::steady_clock::now();
    std::uint64_t changes = control.changes();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.page) + ": " + (step.sent.empty() ? "" : step.sent.front()));
        EXPECT_EQ(lines(control.admit(step.page, parsed(step.sent), now)), step.queued);
        EXPECT_EQ(control.controlled() ? control.controller() : "", step.controller);
        changes = control.changes();
    }
    EXPECT_EQ(changes, 4u);
}

TEST(PageControl, APageGoneQuietHasItsTouchesCancelledAndItsControlFreed) {
    PageControl control;
    const auto t0 = std::chrono::steady_clock::now();
    control.admit("a", parsed({"touch began 0 1 2", "touch began 1 3 4"}), t0);
    control.seen("b", t0 + 3s);
    EXPECT_TRUE(control.expire(t0 + 4s).empty());
    EXPECT_EQ(lines(control.expire(t0 + 5s)),
              (std::vector<std::string>{"touch cancelled 0 1 2", "touch cancelled 1 3 4"}));
    EXPECT_FALSE(control.controlled());
    EXPECT_TRUE(control.touchesOf("a").empty());
    // A page that polls is not gone, however long ago it last touched.
    control.admit("b", parsed({"touch began 0 9 9"}), t0 + 5s);
    for (int s = 6; s < 20; ++s) control.seen("b", t0 + std::chrono::seconds(s));
    EXPECT_TRUE(control.expire(t0 + 20s).empty());
    EXPECT_EQ(control.touchesOf("b"), std::vector<int>{0});
}

TEST(PageControl, KeepsABoundedNumberOfPages) {
    PageControl control;
    const auto t0 = std::chrono::steady_clock::now();
    control.admit("first", parsed({"touch began 0 1 1"}), t0);
    for (std::size_t i = 0; i < PageControl::MOST_PAGES - 1; ++i)
        EXPECT_TRUE(control.seen("p" + std::to_string(i), t0 + 1s).empty());
    // One more: the page seen longest ago goes, and its finger with it.
    EXPECT_EQ(lines(control.seen("newest", t0 + 2s)), std::vector<std::string>{"touch cancelled 0 1 1"});
    EXPECT_FALSE(control.controlled());
}

} // namespace
