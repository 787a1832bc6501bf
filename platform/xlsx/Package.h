#pragma once
// The ZIP package of an Open Packaging Conventions file as the reader and the
// writer see it: entries by part name, the content types and the
// relationships of a part with their targets resolved to part names.
//
// Part names have no leading "/": "xl/workbook.xml". A relationship target is
// resolved against the folder of its source part ("worksheets/sheet1.xml"
// from xl/workbook.xml is "xl/worksheets/sheet1.xml", "../media/a.png" from
// xl/drawings/drawing1.xml is "xl/media/a.png"), or from the package root when
// it starts with "/"; external targets (TargetMode="External") stay as given.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

struct zip;

namespace xlsx {

struct Relationship {
    std::string id;
    std::string type;   // full URI
    std::string target; // resolved part name, or the external target
    bool external = false;
};

class Package {
public:
    // Relationship types (officeDocument namespace) and content types used here.
    static constexpr const char* REL_OFFICE_DOCUMENT =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
    static constexpr const char* MACRO_ENABLED_WORKBOOK = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    static constexpr const char* MACRO_ENABLED_TEMPLATE = "application/vnd.ms-excel.template.macroEnabled.main+xml";

    Package();
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Reads the whole file and opens it as a ZIP archive; false with error set.
    bool open(const std::string& path, std::string& error);
    bool openBytes(std::string bytes, std::string& error);

    // Entry names in archive order.
    const std::vector<std::string>& entries() const { return entries_; }
    bool has(const std::string& part) const;
    // What one part may cost. Real workbooks' parts stay under 10 MB; a
    // small hostile upload can inflate to hundreds of megabytes, or nest
    // elements a million deep (freeing or editing such a tree recurses once
    // per level, and a phone's worker thread has a 1 MB stack).
    //   MAX_PART_SIZE: uncompressed bytes of a part read at all (the size an
    //     archive states is the writer's word, so it is checked before
    //     anything is allocated);
    //   MAX_XML_DEPTH: nesting levels of an XML part;
    //   MAX_XML_TREE: bytes the parsed tree of an XML part may take,
    //     estimated before it is parsed from its tags ("<" not starting an end
    //     tag: an element and perhaps its text, 2 x 64 bytes) and "=" signs
    //     (an attribute each, 40 bytes). A worksheet of 10 MB of cells
    //     estimates at about 100 MB.
    static constexpr std::uint64_t MAX_PART_SIZE = 32u << 20;
    static constexpr int MAX_XML_DEPTH = 256;
    static constexpr std::uint64_t MAX_XML_TREE = 128u << 20;

    // Uncompressed bytes of a part; nothing when missing, unreadable
    // (damaged, encrypted) or larger than MAX_PART_SIZE.
    std::optional<std::string> read(const std::string& part) const;
    // Why read() gives nothing for a part: "missing part X", "part X is too
    // large (...)" or "cannot read part X".
    std::string unreadable(const std::string& part) const;
    // Parses a part as XML (whitespace-only text kept, declaration kept);
    // false with error "missing part X", "cannot read part X", "part X is
    // too large", or parseXml's errors.
    bool readXml(const std::string& part, pugi::xml_document& doc, std::string& error) const;
    // Parses XML text of a part in place (the text must outlive doc, and is
    // changed): false with error "broken XML in X", "too much markup in X"
    // or "XML nested too deeply in X" beyond the bounds above.
    static bool parseXml(std::string& text, pugi::xml_document& doc, const std::string& part, std::string& error);

    // Content type from [Content_Types].xml: the Override for the part, else
    // the Default for its extension; "" when none.
    std::string contentType(const std::string& part) const;
    // The relationships of a part (from "<folder>/_rels/<name>.rels"); "" for
    // the package's own. Empty when the part has none.
    std::vector<Relationship> relationships(const std::string& part) const;
    // The first relationship of a type (compared by the text after its last
    // "/", so the strict-conformance URIs match too).
    static std::optional<Relationship> find(const std::vector<Relationship>& rels, const std::string& typeName);

    // The .rels part name of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
    static std::string relsPartOf(const std::string& part);
    // Resolves target against the folder of the source part.
    static std::string resolve(const std::string& sourcePart, const std::string& target);
    // Elements and attributes by local name, so that prefixed documents
    // ("x:row", "r:id") read like plain ones.
    static const char* localName(const pugi::xml_node& node);
    static bool is(const pugi::xml_node& node, const char* localName);
    static pugi::xml_node child(const pugi::xml_node& node, const char* localName);
    static pugi::xml_attribute attribute(const pugi::xml_node& node, const char* localName);

    // The workbook part (through the package's officeDocument relationship)
    // and its content type; false with error "not a workbook" when there is
    // none or its content type is not a spreadsheet's, or "encrypted
    // workbook" when the package holds EncryptionInfo.
    bool findWorkbook(std::string& part, std::string& contentType, std::string& error) const;

    // The underlying archive, for raw copies.
    zip* archive() const { return zip_; }
    std::int64_t index(const std::string& part) const;

    // Writes a new archive: entries added in order, raw copies of unchanged
    // entries of an opened Package (compressed bytes, method and time kept),
    // or new contents (deflated). finish() gives the archive's bytes.
    class Output {
    public:
        Output();
        ~Output();
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;
        bool copyRaw(const Package& from, const std::string& part);
        bool add(const std::string& part, std::string data);
        std::optional<std::string> finish(std::string& error);

    private:
        // Adds a source as an entry; its index, or -1 (the source freed).
        std::int64_t addSource(const std::string& part, void* source);
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    // Runs f, turning an exception (memory running out on a huge or hostile
    // file) into false with error set, so that none leaves this layer.
    template <typename F>
    static bool guarded(std::string& error, F&& f) {
        try {
            return f();
        } catch (const std::exception& e) {
            error = std::string("cannot process the workbook: ") + e.what();
            return false;
        }
    }

    // Writes data to a unique temp file in path's folder, syncs it and renames
    // it over path; on failure removes the temp file and leaves path alone.
    static bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);

private:
    // Reads a part into the memory buffer(size) gives; false when missing,
    // unreadable or larger than MAX_PART_SIZE.
    bool readPart(const std::string& part, const std::function<char*(std::size_t)>& buffer) const;

    std::string bytes_;
    zip* zip_ = nullptr;
    void* source_ = nullptr;
    std::vector<std::string> entries_;
    std::map<std::string, std::string> overrides_; // part name -> content type
    std::map<std::string, std::string> defaults_;  // lower-case extension -> content type
    void close();
};

} // namespace xlsx
