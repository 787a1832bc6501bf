#include "xlsx/Reader.h"

namespace xlsx {

struct Reader::Impl {
    std::string error = "no workbook open";
};

Reader::Reader() : impl_(std::make_unique<Impl>()) {}
Reader::~Reader() = default;
bool Reader::open(const std::string&) { impl_->error = "not implemented"; return false; }
const std::string& Reader::error() const { return impl_->error; }
int Reader::sheetCount() const { return 0; }
std::string Reader::sheetTitle(int) const { return ""; }
bool Reader::sheetHidden(int) const { return false; }
SheetKind Reader::sheetKind(int) const { return SheetKind::Other; }
bool Reader::readSheet(int, SheetContents&) { impl_->error = "not implemented"; return false; }
const CellFormat* Reader::format(int) const { return nullptr; }

} // namespace xlsx
