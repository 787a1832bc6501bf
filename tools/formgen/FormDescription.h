#pragma once
// A built-in report form's readable description (assets/forms/formN.txt)
// turned into a workbook. The commands are listed in assets/forms/README.txt:
//
//   sheet "Insulation"
//   column B 22
//   format head size=10 bold align=center border=thin fill=FFE8EEF4
//   merge A1:I1 title "Insulation Resistance Test Record"
//   table A8 20 head body "No.|Circuit|Result"
//
// A table writes its header texts in the row of REF and below them ROWS body
// rows whose first cell holds the row number.

#include <string>

#include "xlsx/Builder.h"

namespace formgen {

class FormDescription {
public:
    // Adds the described sheets to the builder; false with error set to
    // "line N: what is wrong" on the first bad line.
    static bool build(const std::string& text, xlsx::Builder& builder, std::string& error);
};

} // namespace formgen
