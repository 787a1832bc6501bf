#include "xlsx/Worksheet.h"

namespace xlsx {

Worksheet::Worksheet(std::string name, std::string partName) : name_(std::move(name)), partName_(std::move(partName)) {}
Worksheet::~Worksheet() = default;
Cell Worksheet::cell(int, int) { return {}; }
bool Worksheet::load(const std::string&, std::string* error) { if (error) *error = "not implemented"; return false; }
std::string Worksheet::save() const { return ""; }

} // namespace xlsx
