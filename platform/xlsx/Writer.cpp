/*
 * Edits the cells of an existing workbook package and writes the package back. Opening reads the
 * sheet list and relationships into an Impl; a sheet's XML is loaded on first request and kept
 * there, and saving gathers the changed parts from those kept sheets. All state lives in that one
 * Impl, which open and close replace, so Worksheet pointers handed out earlier die with it. The
 * steps that read and write put their failure text into the Impl's error.
 */
#include "xlsx/Writer.h"

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "xlsx/Package.h"

// Saving, step by step:
//   1. Every worksheet set through a Cell is serialised anew.
//   2. When a set value dropped a formula, the calculation chain goes: its
//      part is left out, its relationship is taken from the workbook's
//      .rels and its Override from [Content_Types].xml.
//   3. Every other entry is copied raw, in the package's order.
//   4. The archive is built in memory and written over path atomically.

namespace xlsx {

namespace {

std::string serialise(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out).str();
}

// Removes the children of root matching pred; true when any went.
template <typename Pred>
bool removeChildren(pugi::xml_node root, Pred pred) {
    bool removed = false;
    for (pugi::xml_node n = root.first_child(); n;) {
        // The next sibling is fetched first, because n no longer belongs to the tree once it is
        // removed.
        pugi::xml_node next = n.next_sibling();
        if (pred(n)) {
            root.remove_child(n);
            removed = true;
        }
        n = next;
    }
    return removed;
}

} // namespace

struct Writer::Impl {
    // One entry of the workbook's sheet list. part stays empty when no internal relationship
    // carries the sheet's id; such an entry still counts as a position but cannot be loaded.
    struct Sheet {
        std::string name;
        std::string part;
        bool worksheet = false;
    };
    Package package;
    std::string error = "no workbook open";
    bool open = false;
    std::string workbookPart;
    std::string contentType;
    std::vector<Sheet> sheets;
    // Owns the sheets handed out as raw pointers. Keeping them by part gives a repeated request
    // the same object, with its edits, and lets save find them.
    std::map<std::string, std::unique_ptr<Worksheet>> loaded; // by part name

    bool openPath(const std::string& path);
    // The parts that change when the calculation chain goes: part -> new bytes,
    // and the chain's part (to leave out); false on broken XML.
    bool dropCalcChain(std::map<std::string, std::string>& replaced, std::string& chain);
};

bool Writer::Impl::openPath(const std::string& path) {
    if (!package.open(path, error) || !package.findWorkbook(workbookPart, contentType, error)) return false;
    pugi::xml_document doc;
    if (!package.readXml(workbookPart, doc, error)) return false;
    std::vector<Relationship> rels = package.relationships(workbookPart);
    for (pugi::xml_node s : Package::child(doc.document_element(), "sheets").children()) {
        if (!Package::is(s, "sheet")) continue;
        Sheet sheet;
        sheet.name = s.attribute("name").as_string();
        std::string id = Package::attribute(s, "id").as_string();
        for (const Relationship& r : rels) {
            if (r.id == id && !r.external) {
                sheet.part = r.target;
                // Compares only the last 10 characters, the length of "/worksheet", so the
                // namespace in front does not matter; a type ending in "/chartsheet" gives false.
                // The size test keeps the unsigned subtraction from wrapping.
                sheet.worksheet = r.type.size() >= 10 && r.type.compare(r.type.size() - 10, 10, "/worksheet") == 0;
            }
        }
        sheets.push_back(std::move(sheet));
    }
    open = true;
    return true;
}

// A workbook without a chain succeeds with chain left empty, which tells saveTo to leave nothing
// out. [Content_Types].xml enters replaced only when an element was really removed, otherwise it
// is copied raw.
bool Writer::Impl::dropCalcChain(std::map<std::string, std::string>& replaced, std::string& chain) {
    std::optional<Relationship> rel = Package::find(package.relationships(workbookPart), "calcChain");
    if (!rel) return true;
    chain = rel->target;
    std::string relsPart = Package::relsPartOf(workbookPart);
    pugi::xml_document rels;
    if (!package.readXml(relsPart, rels, error)) return false;
    removeChildren(rels.document_element(),
                   [&](pugi::xml_node n) { return std::strcmp(n.attribute("Id").as_string(), rel->id.c_str()) == 0; });
    replaced[relsPart] = serialise(rels);

    pugi::xml_document types;
    if (!package.readXml("[Content_Types].xml", types, error)) return false;
    if (removeChildren(types.document_element(), [&](pugi::xml_node n) {
            // PartName is resolved first so that it is compared in the same form as the
            // relationship's target.
            return Package::resolve("", n.attribute("PartName").as_string()) == chain;
        }))
        replaced["[Content_Types].xml"] = serialise(types);
    return true;
}

Writer::Writer() : impl_(std::make_unique<Impl>()) {}
Writer::~Writer() = default;

bool Writer::open(const std::string& path) {
    impl_ = std::make_unique<Impl>();
    if (Package::guarded(impl_->error, [&] { return impl_->openPath(path); })) return true;
    // Copied out before the reset, which destroys the string. The half-read workbook goes, only
    // its message stays.
    std::string error = impl_->error;
    impl_ = std::make_unique<Impl>();
    impl_->error = error;
    return false;
}

void Writer::close() { impl_ = std::make_unique<Impl>(); }

bool Writer::isOpen() const { return impl_->open; }

const std::string& Writer::error() const { return impl_->error; }

bool Writer::isMacroEnabled() const {
    return impl_->contentType == Package::MACRO_ENABLED_WORKBOOK ||
           impl_->contentType == Package::MACRO_ENABLED_TEMPLATE;
}

int Writer::sheetCount() const { return static_cast<int>(impl_->sheets.size()); }

std::string Writer::sheetName(int position) const {
    // Tested before the cast: position 0 would otherwise turn into a huge index.
    if (position < 1 || position > sheetCount()) return "";
    return impl_->sheets[static_cast<std::size_t>(position - 1)].name;
}

Worksheet* Writer::worksheet(const std::string& name) {
    Worksheet* found = nullptr;
    Package::guarded(impl_->error, [&] { return (found = findWorksheet(name)) != nullptr; });
    return found;
}

// The first sheet with the name decides, even when it is no worksheet. A sheet enters loaded only
// after its XML was parsed, so a failed load is tried afresh on the next request.
Worksheet* Writer::findWorksheet(const std::string& name) {
    for (const Impl::Sheet& s : impl_->sheets) {
        if (s.name != name) continue;
        if (!s.worksheet || s.part.empty()) return nullptr;
        auto found = impl_->loaded.find(s.part);
        if (found != impl_->loaded.end()) return found->second.get();
        std::optional<std::string> xml = impl_->package.read(s.part);
        if (!xml) {
            impl_->error = impl_->package.unreadable(s.part);
            return nullptr;
        }
        auto sheet = std::make_unique<Worksheet>(s.name, s.part);
        if (!sheet->load(std::move(*xml), &impl_->error)) return nullptr;
        return impl_->loaded.emplace(s.part, std::move(sheet)).first->second.get();
    }
    return nullptr;
}

bool Writer::save(const std::string& path) {
    return Package::guarded(impl_->error, [&] { return saveTo(path); });
}

bool Writer::saveTo(const std::string& path) {
    if (!impl_->open) {
        impl_->error = "no workbook open";
        return false;
    }
    std::map<std::string, std::string> replaced;
    bool droppedFormula = false;
    for (const auto& [part, sheet] : impl_->loaded) {
        if (sheet->modified()) replaced[part] = sheet->save();
        droppedFormula = droppedFormula || sheet->droppedFormula();
    }
    std::string chain;
    if (droppedFormula && !impl_->dropCalcChain(replaced, chain)) return false;

    Package::Output out;
    // Walking the old entries keeps their order; a replaced part takes the place of its old entry.
    // Any failure returns before path is touched.
    for (const std::string& entry : impl_->package.entries()) {
        if (!chain.empty() && entry == chain) continue;
        auto r = replaced.find(entry);
        bool ok = r != replaced.end() ? out.add(entry, r->second) : out.copyRaw(impl_->package, entry);
        if (!ok) {
            impl_->error = "cannot copy " + entry;
            return false;
        }
    }
    std::optional<std::string> bytes = out.finish(impl_->error);
    return bytes && Package::writeFileAtomically(path, *bytes, impl_->error);
}

} // namespace xlsx
