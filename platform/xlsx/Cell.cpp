#include "xlsx/Cell.h"

namespace xlsx {

int Cell::row() const { return 0; }
int Cell::column() const { return 0; }
int Cell::style() const { return -1; }
std::string Cell::value() const { return ""; }
std::string Cell::type() const { return ""; }
bool Cell::setText(std::string_view) { return false; }
bool Cell::setInteger(std::int64_t) { return false; }
bool Cell::setDouble(double) { return false; }

} // namespace xlsx
