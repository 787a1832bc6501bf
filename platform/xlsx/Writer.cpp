#include "xlsx/Writer.h"

namespace xlsx {

struct Writer::Impl {
    std::string error = "no workbook open";
};

Writer::Writer() : impl_(std::make_unique<Impl>()) {}
Writer::~Writer() = default;
bool Writer::open(const std::string&) { impl_->error = "not implemented"; return false; }
void Writer::close() {}
bool Writer::isOpen() const { return false; }
const std::string& Writer::error() const { return impl_->error; }
bool Writer::isMacroEnabled() const { return false; }
int Writer::sheetCount() const { return 0; }
std::string Writer::sheetName(int) const { return ""; }
Worksheet* Writer::worksheet(const std::string&) { return nullptr; }
bool Writer::save(const std::string&) { impl_->error = "not implemented"; return false; }

} // namespace xlsx
