#pragma once
// Shared by the tests of the models' line parsers: a parser is a pure
// function, so its cases need no host, clock or link, only a fixed stamp.

#include <string>

#include "models/MeterModel.h"

namespace modeltest {

// What a record takes from outside its line, fixed.
inline const MeterModel::Stamp STAMP{"2000/01/02,03:04:05,", "1.5,2.5", "SN7"};
inline const std::string STAMP_BLOCK = "1.5,2.5,,,SN7"; // location, two empty comments, serial

// A line, and the record its parser makes of it under STAMP ("" a refusal).
struct ParseCase {
    const char* name;
    std::string line;
    std::string record;
};

} // namespace modeltest
