#include "xlsx/Builder.h"

namespace xlsx {

int Builder::addSheet(const std::string&, bool) { return -1; }
int Builder::addFormat(const CellFormat&) { return 0; }
void Builder::setText(int, int, int, const std::string&, int) {}
void Builder::setNumber(int, int, int, double, int) {}
void Builder::setEmpty(int, int, int, int) {}
void Builder::setColumnWidth(int, int, double) {}
void Builder::setColumnHidden(int, int, bool) {}
void Builder::setRowHeight(int, int, double) {}
void Builder::setRowHidden(int, int, bool) {}
void Builder::setDefaults(int, double, double) {}
void Builder::addMerge(int, const std::string&) {}
void Builder::setVbaProject(std::string bytes) { vbaProject_ = std::move(bytes); }
std::string Builder::bytes(std::string* error) const { if (error) *error = "not implemented"; return ""; }
bool Builder::save(const std::string&, std::string* error) const { if (error) *error = "not implemented"; return false; }

} // namespace xlsx
