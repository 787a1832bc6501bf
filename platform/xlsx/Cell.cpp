/*
 * Reads and rewrites a single cell element directly in the worksheet's tree. The getters look at
 * the node afresh on each call, so they show what the last setter wrote. A setter first makes sure
 * it can succeed, then lets clearValue strip the old content and report the change to the sheet,
 * and only then adds the new value. Elements are matched without regard to a namespace prefix, and
 * new ones take over the prefix of the cell.
 */
#include "xlsx/Cell.h"

#include <cctype>
#include <cstring>

#include "xlsx/CellRef.h"
#include "xlsx/NumberText.h"
#include "xlsx/Package.h"
#include "xlsx/TextEscape.h"
#include "xlsx/Worksheet.h"

namespace xlsx {

namespace {

// Blanks at either end, or a line break, which readers keep only under
// xml:space="preserve".
bool needsPreserve(std::string_view text) {
    if (text.empty()) return false;
    auto blank = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    return blank(text.front()) || blank(text.back()) || text.find('\n') != std::string_view::npos;
}

} // namespace

int Cell::row() const {
    int row = 0, column = 0;
    return valid() && CellRef::parse(node_.attribute("r").as_string(), row, column) ? row : 0;
}

int Cell::column() const {
    int row = 0, column = 0;
    return valid() && CellRef::parse(node_.attribute("r").as_string(), row, column) ? column : 0;
}

int Cell::style() const {
    pugi::xml_attribute s = node_.attribute("s");
    return s ? s.as_int(-1) : -1;
}

std::string Cell::value() const {
    if (!valid()) return "";
    if (std::strcmp(node_.attribute("t").as_string(), "inlineStr") == 0) {
        std::string text;
        pugi::xml_node is = Package::child(node_, "is");
        // Plain <t> and the <t> inside each run are joined in order, so runs "ab" and "cd" give
        // "abcd"; other children, such as phonetic text, are left out.
        for (pugi::xml_node n : is.children()) {
            if (Package::is(n, "t"))
                text += n.text().get();
            else if (Package::is(n, "r"))
                text += Package::child(n, "t").text().get();
        }
        return TextEscape::decode(text);
    }
    return Package::child(node_, "v").text().get();
}

std::string Cell::type() const { return node_.attribute("t").as_string(); }

void Cell::clearValue() {
    bool formula = false;
    if (pugi::xml_node f = Package::child(node_, "f")) {
        formula = true;
        // A shared formula's master holds the text its dependents refer to.
        if (std::strcmp(f.attribute("t").as_string(), "shared") == 0 && f.attribute("si") && f.text().get()[0] != '\0')
            sheet_->dropSharedFormula(f.attribute("si").as_string());
    }
    for (pugi::xml_node n = node_.first_child(); n;) {
        // The sibling is fetched before the removal, because a removed node can no longer be asked
        // for it.
        pugi::xml_node next = n.next_sibling();
        if (Package::is(n, "f") || Package::is(n, "v") || Package::is(n, "is")) node_.remove_child(n);
        n = next;
    }
    // Type, and the metadata that only belongs to the old value.
    for (const char* name : {"t", "cm", "vm"}) node_.remove_attribute(name);
    sheet_->touched(formula);
}

namespace {

pugi::xml_node addValue(pugi::xml_node cell, const std::string& prefix) {
    std::string name = prefix + "v";
    // <extLst> has to stay the last child of a cell, so the value goes in front of it.
    if (pugi::xml_node ext = Package::child(cell, "extLst")) return cell.insert_child_before(name.c_str(), ext);
    return cell.append_child(name.c_str());
}

// "x:c" gives "x:" and "c" gives "", so a new "x:v" lands in the same namespace as its cell.
std::string prefixOf(const pugi::xml_node& node) {
    std::string name = node.name();
    std::size_t colon = name.find(':');
    return colon == std::string::npos ? "" : name.substr(0, colon + 1);
}

} // namespace

bool Cell::setText(std::string_view text) {
    if (!valid()) return false;
    clearValue();
    node_.append_attribute("t") = "str";
    pugi::xml_node v = addValue(node_, prefixOf(node_));
    if (needsPreserve(text)) v.append_attribute("xml:space") = "preserve";
    v.text() = TextEscape::encode(text).c_str();
    return true;
}

bool Cell::setInteger(std::int64_t value) {
    if (!valid()) return false;
    clearValue();
    addValue(node_, prefixOf(node_)).text() = std::to_string(value).c_str();
    return true;
}

bool Cell::setDouble(double value) {
    // The text is made before clearValue runs, so a refused number leaves the old content in
    // place.
    std::string text = NumberText::shortest(value);
    if (!valid() || text.empty()) return false;
    clearValue();
    addValue(node_, prefixOf(node_)).text() = text.c_str();
    return true;
}

} // namespace xlsx
