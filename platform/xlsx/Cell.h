#pragma once
// A handle on one <c> element of a worksheet opened by the Writer; valid until
// the Writer is closed. A default-constructed handle (or one the worksheet
// refused: row or column out of range) is invalid and its setters return
// false.
//
// Written forms:
//   setText("a b ")   <c r="B2" s="3" t="str"><v xml:space="preserve">a b </v></c>
//   setInteger(-3)    <c r="B2" s="3"><v>-3</v></c>
//   setDouble(1.25)   <c r="B2" s="3"><v>1.25</v></c>  (shortest round trip)
// Each setter keeps the cell's style s and drops what the cell held before:
// its formula <f>, cached value <v>, inline string <is> and type t. A shared
// formula's master cell that is overwritten takes its dependents' formulas
// with it (they keep their cached values as constants), since they only
// exist through the master. Dropping any formula also drops the workbook's
// calculation chain when saving, which spreadsheet programs rebuild.

#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace xlsx {

class Worksheet;

class Cell {
public:
    Cell() = default;
    Cell(Worksheet* sheet, pugi::xml_node node) : sheet_(sheet), node_(node) {}

    bool valid() const { return sheet_ != nullptr && node_; }
    int row() const;
    int column() const;
    // The style index s, -1 when the cell has none.
    int style() const;
    // The cell's stored value text (<v>, or the inline string's text), "" when
    // none.
    std::string value() const;
    // The type attribute t ("str", "s", "n", "b", "e", "inlineStr"), "" when
    // absent.
    std::string type() const;

    bool setText(std::string_view text);
    bool setInteger(std::int64_t value);
    // False (cell unchanged) for infinity or not-a-number, which a workbook
    // cannot hold as a number.
    bool setDouble(double value);

private:
    void clearValue();
    Worksheet* sheet_ = nullptr;
    pugi::xml_node node_;
};

} // namespace xlsx
