#pragma once
// Shared by the tests of the models' line parsers: a parser is a pure
// function, so its cases need no host, clock or link, only a fixed stamp.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "models/MeterModel.h"

namespace modeltest {

// What a record takes from outside its line, fixed.
inline const MeterModel::Stamp STAMP{"2000/01/02,03:04:05,", "1.5,2.5", "SN7"};
inline const std::string STAMP_BLOCK = "1.5,2.5,,,SN7"; // location, two empty comments, serial

// The record of the model's fields before the location block (head, ending
// without its ","), then tail; as MeterModel::buildRecord writes it.
inline std::string fieldsFirst(const std::string& head, const std::string& tail = "") {
    return STAMP.dateTime + head + "," + STAMP_BLOCK + tail;
}

// A line, and the record its parser makes of it under STAMP ("" a refusal).
struct ParseCase {
    const char* name;
    std::string line;
    std::string record;
};

// The same for a parser that remembers earlier lines: the memory it is
// given, and the memory it leaves.
struct MemoryCase {
    const char* name;
    std::string line;
    std::string before;
    std::string record;
    std::string after;
};
using MemoryParser = MeterModel::Parsed (*)(const std::string& line, std::string& memory);

// Each case through the parser, from its own memory.
inline void expectCases(MemoryParser parse, std::initializer_list<MemoryCase> cases, const char* what) {
    for (const auto& c : cases) {
        std::string memory = c.before;
        EXPECT_EQ(MeterModel::stamped(parse(c.line, memory), STAMP), c.record) << what << ": " << c.name;
        EXPECT_EQ(memory, c.after) << what << ": " << c.name;
    }
}

} // namespace modeltest
