/*
 * Rows are tried in table order, and the first that matches decides two tests: the field count,
 * then the marked value fields. The first failed test ends the check, so a dropped line is logged
 * once.
 */
#include "models/LineShapes.h"

#include "engine/Log.h"
#include "models/MeterModel.h"

namespace {

bool holds(const LineShapes::Key& key, const std::vector<std::string>& payload) {
    // A negative index holds for every payload, so a row whose alsoKey is left at its default is
    // chosen by its first key alone.
    if (key.field < 0) return true;
    if (static_cast<std::size_t>(key.field) >= payload.size()) return false;
    return !key.text || payload[static_cast<std::size_t>(key.field)] == key.text;
}

} // namespace

const LineShapes::Shape* LineShapes::shapeOf(const Table& table, const std::vector<std::string>& payload) {
    for (const Shape& shape : table.shapes)
        if (holds(shape.key, payload) && holds(shape.alsoKey, payload)) return &shape;
    return nullptr;
}

bool LineShapes::accept(const Table& table, const std::vector<std::string>& payload) {
    const Shape* shape = shapeOf(table, payload);
    if (!shape) return true;
    if (payload.size() < shape->fields) {
        engine::log("%s: a reading line of %zu fields dropped: its shape has %zu", table.model, payload.size(),
                    shape->fields);
        return false;
    }
    // The mask has 32 bits, and a shift by 32 would be undefined. Values {2, 4} give the mask 20.
    for (std::size_t i = 0; i < payload.size() && i < 32; ++i) {
        if (!(shape->values & (std::uint32_t(1) << i)) || ValueSyntax::isValue(payload[i], shape->words)) continue;
        engine::log("%s: a reading line dropped: its field %zu is no value", table.model, i);
        return false;
    }
    return true;
}

bool LineShapes::accept(const Table& table, const std::string& payload) {
    return accept(table, MeterModel::splitFields(payload));
}
