#pragma once
// One worksheet of a workbook opened by the Writer, parsed once on first use
// and kept in memory until the Writer saves or closes.
//
// cell(row, column) finds the <c> of a 1-based row and column, creating the
// <row> and <c> when missing, each in its place so that rows stay in row
// order and cells in column order (rows 1..1048576, columns 1..16384; outside
// them the handle is invalid). Rows or cells without an r attribute take the
// position after their predecessor, as the format says, and get it written.
// A new cell widens the row's spans and the sheet's <dimension> when they do
// not cover it. Look-ups go on from the row and cell found last, so filling
// a sheet row by row costs no rescans.

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "xlsx/Cell.h"

namespace xlsx {

class Worksheet {
public:
    Worksheet(std::string name, std::string partName);
    ~Worksheet();

    const std::string& name() const { return name_; }
    // The part in the package, such as "xl/worksheets/sheet1.xml".
    const std::string& partName() const { return partName_; }

    Cell cell(int row, int column);

    // Used by the Writer: parse the part's XML (kept, the tree points into
    // it; the bounds of Package::parseXml apply); serialise it; what changed.
    bool load(std::string xml, std::string* error);
    std::string save() const;
    bool modified() const { return modified_; }
    bool droppedFormula() const { return droppedFormula_; }

private:
    friend class Cell;
    void touched(bool formulaDropped);
    void dropSharedFormula(const std::string& sharedIndex);
    pugi::xml_node findOrCreateRow(int row);
    pugi::xml_node findOrCreateCell(pugi::xml_node row, int rowNumber, int column);
    void widenDimension(int row, int column);
    std::string qualified(const char* localName) const;

    std::string name_;
    std::string partName_;
    std::string source_; // the parsed text, which the tree points into
    pugi::xml_document doc_;
    pugi::xml_node sheetData_;
    std::string prefix_; // namespace prefix of the worksheet's elements, with ':'
    // The row and cell found last: look-ups in row-then-column order (how an
    // export fills a sheet) go on from there instead of from the start.
    pugi::xml_node rowHint_;
    pugi::xml_node cellHint_;
    bool modified_ = false;
    bool droppedFormula_ = false;
};

} // namespace xlsx
