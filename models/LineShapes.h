#pragma once
// The record shapes of a model's reading lines, given once per model as a
// table, and the check each converter makes before a line becomes a record.
// Payload fields are the text after the model's tag split at "," (a final
// comma counts one empty field). A row names its shape by up to two key
// fields; the first row whose keys the payload holds is its shape, and:
//   1. a payload with fewer fields than its shape was cut on the link: the
//      fields it still has would stand in the wrong columns of the record;
//   2. a value field of the shape that is no value text (ValueSyntax, with
//      the row's own words) holds a byte that belongs to no value.
// Such a line is dropped and logged: the converter makes no record of it, so
// the display keeps the last good reading. A payload that no row names (a
// marker, the bare tag, a function the table does not know) is taken as it
// comes; value fields past the payload's end are not looked at.
//
// Example, the RAZI108ZA row {field 0 "3P", 10 fields, values 2 and 4}:
//     3P,正常,101,V,1.5,V,,,,           a record
//     3P,L-N逆接続,345,V,6.7,V,ON,      dropped: 8 of its 10 fields
//     3P,正常,3\r45,V,1.5,V,,,,         dropped: field 2 is no value
//     START                             taken as it comes

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "models/ValueSyntax.h"

class LineShapes {
public:
    // The payload's field `field` is `text`; field -1: every payload, text
    // null: any text.
    struct Key {
        int field = -1;
        const char* text = nullptr;
    };
    struct Shape {
        Key key;
        Key alsoKey;
        std::size_t fields = 0;   // fields of a whole payload (at least)
        std::uint32_t values = 0; // bit i: field i holds a value
        ValueSyntax::Words words = nullptr;
    };
    struct Table {
        const char* model; // named in the log
        std::span<const Shape> shapes;
    };

    // A row: payloads holding key (and alsoKey), with at least `fields`
    // fields, of which `values` hold values (each below 32).
    //     LineShapes::of({0, "3P"}, 10, {2, 4})    LineShapes::of({}, 3, {1})
    static constexpr Shape of(Key key, std::size_t fields, std::initializer_list<int> values,
                              ValueSyntax::Words words = nullptr) {
        return of(key, Key{}, fields, values, words);
    }
    static constexpr Shape of(Key key, Key alsoKey, std::size_t fields, std::initializer_list<int> values,
                              ValueSyntax::Words words = nullptr) {
        Shape shape;
        shape.key = key;
        shape.alsoKey = alsoKey;
        shape.fields = fields;
        for (int f : values) shape.values |= std::uint32_t(1) << f;
        shape.words = words;
        return shape;
    }

    // The first row naming the payload, or null.
    static const Shape* shapeOf(const Table& table, const std::vector<std::string>& payload);
    // True when the payload may become a record (steps 1 and 2 above);
    // false, with a log line naming the model and the fault, when not.
    static bool accept(const Table& table, const std::vector<std::string>& payload);
    static bool accept(const Table& table, const std::string& payload);
};
