// The value syntax of reading lines: what the instruments send as values,
// and texts that hold a byte belonging to no value.

#include <gtest/gtest.h>

#include <string>

#include "models/ValueSyntax.h"

namespace {

using namespace std::string_literals;

// Sends a table of texts through ValueSyntax::isValue and compares the verdicts, then asks again
// with a model's own words passed in as a predicate. The empty text, a blank one and a lone >
// pass, while a lone point does not.
TEST(ValueSyntaxTest, ValuesAsTheDisplaysShowThemAndTextsThatAreNone) {
    const struct {
        // A std::string keeps the bytes after the zero byte in one of the rows. That row's literal
        // is split because a zero escape followed directly by 45 would be read as one octal
        // escape.
        std::string text;
        bool value;
    } rows[] = {
        {"", true},
        {"   ", true},
        {"230", true},
        {" 1.502", true},
        {".6", true},
        {"12.", true},
        {">2000", true},
        {"<10", true},
        {"> 20.0", true},
        {"-5.2", true},
        {"+ 1.5", true},
        {"  OL", true},
        {"- OL.", true},
        {" -OL- ", true},
        {"---", true},
        {">OL", true},
        {"3\r45", false},
        {"3\n45", false},
        {"3\0"s
         "45",
         false},
        {"\xEF\xBF\xBD\xEF\xBF\xBD"
         "45",
         false},
        {"abc.6", false},
        {"1.2.3", false},
        {"12V", false},
        {"Hi", false},
        {"1 2", false},
        {">", true},
        {"<>5", false},
        {".", false},
        {"5-", false},
        {"O1", false},
    };
    for (const auto& r : rows) EXPECT_EQ(ValueSyntax::isValue(r.text), r.value) << '"' << r.text << '"';
}

TEST(ValueSyntaxTest, AModelsOwnWordsAreValuesBesideTheSharedSyntax) {
    const ValueSyntax::Words hi = [](const std::string& v) { return v == "Hi"; };
    EXPECT_TRUE(ValueSyntax::isValue("Hi", hi));
    EXPECT_TRUE(ValueSyntax::isValue("1.5", hi));
    // The carriage return makes the text differ from Hi, so neither the predicate nor the shared
    // syntax takes it.
    EXPECT_FALSE(ValueSyntax::isValue("Hi\r", hi));
    EXPECT_FALSE(ValueSyntax::isValue("Hi", nullptr));
}

} // namespace
