/*
 * Reads and writes the ZIP container of a workbook with libzip and pugixml. Opening keeps the
 * whole archive in memory and parses the content types once; parts are then found by name, read
 * under a size limit and parsed into trees bounded in size and depth. Relationships lead from the
 * package root to the workbook and from part to part. Output collects copied and new parts but
 * writes them only in finish, so their sources must live until then. The atomic write puts
 * finished bytes on disk by way of a temp file.
 */
#include "xlsx/Package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

namespace fs = std::filesystem;

namespace xlsx {

namespace {

// Signature of an OLE compound file, the container of old binary workbooks and of
// password-protected ones. It is tested before the ZIP signature so that such files get a message
// of their own.
constexpr unsigned char CFB_MAGIC[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Parse options: entities decoded, the declaration kept for saving, and a
// text of only blanks kept (<t xml:space="preserve"> </t>).
constexpr unsigned XML_PARSE = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Spreadsheet main-part content types (workbook, template, macro-enabled,
// add-in); compared after the "application/vnd." prefix.
constexpr const char* WORKBOOK_TYPES[] = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
    "application/vnd.ms-excel.addin.macroEnabled.main+xml",
};

std::string lower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// Drops "." segments and folds ".." into the segment before it.
std::string normalise(const std::string& path) {
    // "xl/worksheets/../media/a.png" becomes "xl/media/a.png". A leading slash disappears as an
    // empty segment, which matches ZIP entry names, and a ".." with nothing before it is dropped.
    std::vector<std::string> parts;
    std::string segment;
    std::istringstream in(path);
    while (std::getline(in, segment, '/')) {
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(segment);
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

} // namespace

Package::Package() = default;

Package::~Package() { close(); }

void Package::close() {
    // The archive goes first because its source still points into bytes_. Discarding it also
    // releases that source, so source_ is only reset and must not be freed here.
    if (zip_) zip_discard(zip_);
    zip_ = nullptr;
    source_ = nullptr;
    entries_.clear();
    overrides_.clear();
    defaults_.clear();
    bytes_.clear();
}

bool Package::open(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream data;
    data << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return openBytes(std::move(data).str(), error);
}

bool Package::openBytes(std::string bytes, std::string& error) {
    // An object can be opened again: the former archive is dropped first, and a failed open leaves
    // the package closed rather than on the old file.
    close();
    if (bytes.size() >= sizeof CFB_MAGIC && std::memcmp(bytes.data(), CFB_MAGIC, sizeof CFB_MAGIC) == 0) {
        error = "encrypted or legacy binary workbook (OLE compound file)";
        return false;
    }
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0) {
        error = "not a ZIP archive";
        return false;
    }
    // The bytes move into the member before libzip gets their address. The 0 passed below means
    // libzip does not own them, so bytes_ must stay unchanged while zip_ is open.
    bytes_ = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &zerr);
    if (src) {
        zip_ = zip_open_from_source(src, ZIP_RDONLY, &zerr);
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        if (!zip_) zip_source_free(src);
    }
    if (!zip_) {
        error = std::string("not a ZIP archive (") + zip_error_strerror(&zerr) + ")";
        zip_error_fini(&zerr);
        bytes_.clear();
        return false;
    }
    zip_error_fini(&zerr);
    source_ = src;

    zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry without a readable name is kept as "", so positions in entries_ remain equal to
        // the archive's indices.
        entries_.push_back(name ? name : "");
    }

    // Content types are needed by both readers and writers: parse them once.
    {
        // A missing or broken content types part does not fail the open. The maps just stay empty,
        // contentType then answers "", and findWorkbook refuses the file as untyped.
        pugi::xml_document doc;
        std::string ignored;
        if (has("[Content_Types].xml") && readXml("[Content_Types].xml", doc, ignored)) {
            for (pugi::xml_node n : doc.document_element().children()) {
                // Override names are written with a leading slash; normalise removes it, so
                // "/xl/workbook.xml" is found under "xl/workbook.xml".
                if (is(n, "Override"))
                    overrides_[normalise(n.attribute("PartName").as_string())] = n.attribute("ContentType").as_string();
                else if (is(n, "Default"))
                    defaults_[lower(n.attribute("Extension").as_string())] = n.attribute("ContentType").as_string();
            }
        }
    }
    return true;
}

std::int64_t Package::index(const std::string& part) const {
    // A closed package answers like one that lacks the part, so has and the read methods need no
    // check of their own.
    if (!zip_) return -1;
    return zip_name_locate(zip_, part.c_str(), 0);
}

bool Package::has(const std::string& part) const { return index(part) >= 0; }

// Asks the callback once for room for the full uncompressed size, then fills it. The result can
// still be false after that call, so a caller that allocates memory in the callback must release
// it on failure, as readXml does.
bool Package::readPart(const std::string& part, const std::function<char*(std::size_t)>& buffer) const {
    std::int64_t i = index(part);
    if (i < 0) return false;
    zip_stat_t st;
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    // Checked before the callback, so an oversized entry is refused without allocating anything
    // for it.
    if (st.size > MAX_PART_SIZE) return false;
    zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(i), 0);
    if (!file) return false;
    char* data = buffer(static_cast<std::size_t>(st.size));
    // An empty part succeeds without a read, even with a null buffer; for any other size a null
    // buffer counts as a failure.
    zip_int64_t got = st.size == 0 ? 0 : data ? zip_fread(file, data, st.size) : -1;
    zip_fclose(file);
    // A short read is a failure too, so callers do not get a truncated part.
    return got >= 0 && static_cast<zip_uint64_t>(got) == st.size;
}

std::optional<std::string> Package::read(const std::string& part) const {
    std::string data;
    if (!readPart(part, [&data](std::size_t size) {
            data.resize(size);
            return data.data();
        }))
        return std::nullopt;
    return data;
}

namespace {

// Bytes the tree of an XML text will take at most: a node per tag and
// perhaps one for its text, an attribute per "=" (pugixml's node and
// attribute records).
constexpr std::uint64_t NODE_BYTES = 64, ATTRIBUTE_BYTES = 40;
// Closing tags add nothing. For <c r="A1"><v>5</v></c> there are two tags and one sign: 2 * 2 * 64
// + 40 = 296 bytes. An "=" in ordinary text is counted as well, which only raises the estimate.
std::uint64_t treeBytesOf(const char* p, std::size_t size) {
    std::uint64_t tags = 0, signs = 0;
    const char* end = p + size;
    for (; p < end; ++p) {
        if (*p == '=')
            ++signs;
        else if (*p == '<' && (p + 1 == end || p[1] != '/'))
            ++tags;
    }
    return tags * 2 * NODE_BYTES + signs * ATTRIBUTE_BYTES;
}

// The deepest nesting of a parsed tree, walked without recursion; stops
// counting once beyond limit.
int depthOf(const pugi::xml_document& doc, int limit) {
    int depth = 0, deepest = 0;
    pugi::xml_node n = doc.first_child();
    // The root element is level 1, so <a><b/></a> has depth 2 and an empty document 0.
    if (n) depth = deepest = 1;
    while (n && deepest <= limit) {
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // With no child left, climb until an ancestor has a next sibling; reaching the document
        // itself means that the whole tree has been visited.
        while (n != doc && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == doc) break;
        n = n.next_sibling();
    }
    return deepest;
}

} // namespace

namespace {

// Parses size bytes at data in place. With own, the buffer came from
// pugixml's allocation function and the document frees it, whatever the
// outcome; else it must outlive the document.
bool parseBuffer(char* data, std::size_t size, bool own, pugi::xml_document& doc, const std::string& part,
                 std::string& error) {
    // Emptied first, so that a refusal before parsing does not leave the caller with the tree of
    // an earlier part.
    doc.reset();
    // Estimated from the raw text before parsing, since the tree of markup-heavy text can take
    // many times the memory of the text itself.
    if (const std::uint64_t tree = treeBytesOf(data, size); tree > Package::MAX_XML_TREE) {
        // The document has not taken over the buffer at this point, so it has to be freed here.
        // Once the load call below is made, pugixml frees it, even when parsing fails.
        if (own) pugi::get_memory_deallocation_function()(data);
        error = "too much markup in " + part + " (its tree would take " + std::to_string(tree >> 20) +
                " MiB, at most " + std::to_string(Package::MAX_XML_TREE >> 20) + ")";
        return false;
    }
    pugi::xml_parse_result result =
        own ? doc.load_buffer_inplace_own(data, size, XML_PARSE) : doc.load_buffer_inplace(data, size, XML_PARSE);
    if (!result || !doc.document_element()) {
        error = "broken XML in " + part + (result ? "" : std::string(" (") + result.description() + ")");
        doc.reset();
        return false;
    }
    if (depthOf(doc, Package::MAX_XML_DEPTH) > Package::MAX_XML_DEPTH) {
        error =
            "XML nested too deeply in " + part + " (more than " + std::to_string(Package::MAX_XML_DEPTH) + " levels)";
        doc.reset();
        return false;
    }
    return true;
}

} // namespace

// Works out the reason after the fact, since readPart reports only success or failure. It repeats
// the lookup and the size test, and whatever is neither missing nor too large gets the general
// message.
std::string Package::unreadable(const std::string& part) const {
    std::int64_t i = index(part);
    if (i < 0) return "missing part " + part;
    zip_stat_t st;
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > MAX_PART_SIZE)
        return "part " + part + " is too large (over " + std::to_string(MAX_PART_SIZE >> 20) + " MiB uncompressed)";
    return "cannot read part " + part;
}

bool Package::parseXml(std::string& text, pugi::xml_document& doc, const std::string& part, std::string& error) {
    // Parsing writes into text and the tree points into it, so the string must outlive doc and
    // must not be changed in the meantime.
    return parseBuffer(text.data(), text.size(), false, doc, part, error);
}

bool Package::readXml(const std::string& part, pugi::xml_document& doc, std::string& error) const {
    // Read straight into a buffer the document takes over: the text is
    // held once, not copied again by the parser.
    char* data = nullptr;
    std::size_t size = 0;
    const bool ok = readPart(part, [&](std::size_t n) {
        size = n;
        // Must be pugixml's allocator, because the document later frees the block with the
        // matching function. An empty part asks for one byte, so that a null pointer can only mean
        // that memory ran out.
        data = static_cast<char*>(pugi::get_memory_allocation_function()(n ? n : 1));
        return data;
    });
    if (!ok) {
        // The read can fail after the buffer was handed out, and no document owns it yet.
        if (data) pugi::get_memory_deallocation_function()(data);
        error = unreadable(part);
        return false;
    }
    return parseBuffer(data, size, true, doc, part, error);
}

std::string Package::contentType(const std::string& part) const {
    // An entry for the exact part wins over the default for its extension.
    auto it = overrides_.find(normalise(part));
    if (it != overrides_.end()) return it->second;
    std::size_t dot = part.rfind('.');
    std::size_t slash = part.rfind('/');
    // A dot in a folder name is no extension: "xl/a.b/c" has none and gets "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    auto d = defaults_.find(lower(part.substr(dot + 1)));
    return d != defaults_.end() ? d->second : "";
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a part at the top level gives a name
// under "_rels/".
std::string Package::relsPartOf(const std::string& part) {
    std::size_t slash = part.rfind('/');
    if (slash == std::string::npos) return "_rels/" + part + ".rels";
    return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// Relative targets start from the folder of the source part: "../media/a.png" from
// "xl/drawings/drawing1.xml" is "xl/media/a.png". A target with a leading slash starts from the
// package root instead.
std::string Package::resolve(const std::string& sourcePart, const std::string& target) {
    if (!target.empty() && target.front() == '/') return normalise(target);
    std::size_t slash = sourcePart.rfind('/');
    std::string folder = slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1);
    return normalise(folder + target);
}

// Returns a pointer into the node's own name, so it is good only as long as the node keeps that
// name.
const char* Package::localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Package::is(const pugi::xml_node& node, const char* name) { return std::strcmp(localName(node), name) == 0; }

pugi::xml_node Package::child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c : node.children())
        if (is(c, name)) return c;
    return {};
}

pugi::xml_attribute Package::attribute(const pugi::xml_node& node, const char* name) {
    // The first match in document order wins, so "id" finds "r:id", but also a plain "id" if that
    // stands earlier.
    for (pugi::xml_attribute a : node.attributes()) {
        const char* n = a.name();
        const char* colon = std::strchr(n, ':');
        if (std::strcmp(colon ? colon + 1 : n, name) == 0) return a;
    }
    return {};
}

std::vector<Relationship> Package::relationships(const std::string& part) const {
    std::vector<Relationship> rels;
    // An empty part name stands for the package itself. A missing or broken relationships part
    // gives an empty list, not an error.
    std::string relsPart = part.empty() ? "_rels/.rels" : relsPartOf(part);
    pugi::xml_document doc;
    std::string ignored;
    if (!has(relsPart) || !readXml(relsPart, doc, ignored)) return rels;
    for (pugi::xml_node n : doc.document_element().children()) {
        if (!is(n, "Relationship")) continue;
        Relationship r;
        r.id = n.attribute("Id").as_string();
        r.type = n.attribute("Type").as_string();
        r.external = std::strcmp(n.attribute("TargetMode").as_string(), "External") == 0;
        std::string target = n.attribute("Target").as_string();
        // External targets lie outside the package, so they are kept as written and not folded
        // into a part name.
        r.target = r.external ? target : resolve(part, target);
        rels.push_back(std::move(r));
    }
    return rels;
}

std::optional<Relationship> Package::find(const std::vector<Relationship>& rels, const std::string& typeName) {
    for (const Relationship& r : rels) {
        // Only the last segment of the type is compared, because the strict and transitional forms
        // of the format use different prefixes before it.
        std::size_t slash = r.type.rfind('/');
        std::string name = slash == std::string::npos ? r.type : r.type.substr(slash + 1);
        if (name == typeName) return r;
    }
    return std::nullopt;
}

bool Package::findWorkbook(std::string& part, std::string& contentType, std::string& error) const {
    if (has("EncryptionInfo") || has("EncryptedPackage")) {
        error = "encrypted workbook";
        return false;
    }
    std::optional<Relationship> doc = find(relationships(""), "officeDocument");
    // The target must be inside the package and present, so a relationship that points nowhere
    // fails here and not at the first read.
    if (!doc || doc->external || !has(doc->target)) {
        error = "not a workbook (no office document part)";
        return false;
    }
    std::string type = this->contentType(doc->target);
    for (const char* known : WORKBOOK_TYPES) {
        if (type == known) {
            // Both results are set only on a match, so a refused file leaves the caller's values
            // untouched.
            part = doc->target;
            contentType = type;
            return true;
        }
    }
    error = "not a workbook (" + doc->target + " is " + (type.empty() ? "untyped" : type) + ")";
    return false;
}

// --- Output ---------------------------------------------------------------------

struct Package::Output::Impl {
    zip_source_t* buffer = nullptr;
    zip_t* zip = nullptr;
    // A list keeps earlier strings at their addresses while more are added; in a vector, growth
    // could move them and break the pointers held by libzip.
    std::list<std::string> data; // kept alive until the archive is closed
    std::string error;
};

Package::Output::Output() : impl_(std::make_unique<Impl>()) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    impl_->buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (impl_->buffer) {
        // The archive uses up one reference to the buffer when it is closed or discarded. This
        // second one keeps the buffer for finish to read and for the destructor to free.
        zip_source_keep(impl_->buffer);
        impl_->zip = zip_open_from_source(impl_->buffer, ZIP_TRUNCATE, &zerr);
    }
    if (!impl_->zip) impl_->error = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
}

Package::Output::~Output() {
    // Still set only if finish was not reached or failed in closing; the unfinished archive is
    // then dropped without being written.
    if (impl_->zip) zip_discard(impl_->zip);
    if (impl_->buffer) zip_source_free(impl_->buffer);
}

std::int64_t Package::Output::addSource(const std::string& part, void* source) {
    auto* src = static_cast<zip_source_t*>(source);
    if (!src) return -1;
    zip_int64_t added = zip_file_add(impl_->zip, part.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A successful add hands the source to the archive; after a failed one it still belongs to us
    // and would leak.
    if (added < 0) zip_source_free(src);
    return added;
}

bool Package::Output::copyRaw(const Package& from, const std::string& part) {
    std::int64_t i = from.index(part);
    if (!impl_->zip || i < 0) return false;
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip_stat_index(from.zip_, index, 0, &st) != 0) return false;
    // The source refers to the other archive and its compressed bytes are read only in finish, so
    // from must stay open until then.
    zip_int64_t added = addSource(part, zip_source_zip(impl_->zip, from.zip_, index, ZIP_FL_COMPRESSED, 0, -1));
    if (added < 0) return false;
    auto to = static_cast<zip_uint64_t>(added);
    // Keep the method so that libzip passes the compressed bytes through.
    if (st.valid & ZIP_STAT_COMP_METHOD) zip_set_file_compression(impl_->zip, to, st.comp_method, 0);
    if (st.valid & ZIP_STAT_MTIME) zip_file_set_mtime(impl_->zip, to, st.mtime, 0);
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(from.zip_, index, 0, &os, &attributes) == 0)
        zip_file_set_external_attributes(impl_->zip, to, 0, os, attributes);
    return true;
}

bool Package::Output::add(const std::string& part, std::string data) {
    if (!impl_->zip) return false;
    impl_->data.push_back(std::move(data));
    // libzip is given the address of the stored copy, not of the parameter, which is gone when the
    // method returns.
    const std::string& kept = impl_->data.back();
    zip_int64_t added = addSource(part, zip_source_buffer(impl_->zip, kept.data(), kept.size(), 0));
    if (added < 0) return false;
    // zlib's usual level: libzip's own default (9) costs several times the time
    // for a few per cent.
    zip_set_file_compression(impl_->zip, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 6);
    return true;
}

std::optional<std::string> Package::Output::finish(std::string& error) {
    if (!impl_->zip) {
        error = "cannot create archive: " + impl_->error;
        return std::nullopt;
    }
    zip_t* zip = impl_->zip;
    // This is where all parts are really read, compressed and written, so an error in a source
    // shows up here. On failure the archive stays open and the destructor discards it.
    if (zip_close(zip) != 0) {
        error = std::string("cannot write archive: ") + zip_strerror(zip);
        return std::nullopt;
    }
    // A successful close has freed the archive. The null keeps the destructor from discarding it
    // again and makes later calls to add, copyRaw or finish fail.
    impl_->zip = nullptr;
    zip_source_t* buffer = impl_->buffer;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size is known only after the close, when the buffer holds the complete archive.
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
        error = "cannot read the written archive";
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(st.size), '\0');
    zip_int64_t got = out.empty() ? 0 : zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
        error = "cannot read the written archive";
        return std::nullopt;
    }
    return out;
}

// --- Atomic file write ---------------------------------------------------------------

bool Package::writeFileAtomically(const std::string& path, const std::string& data, std::string& error) {
    const fs::path target(path);
    if (path.empty() || !target.has_filename()) {
        error = "no file name in '" + path + "'";
        return false;
    }
    // The temp file goes into the target's folder because a rename is atomic only within one file
    // system; a bare file name means the current folder.
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // The app's one temp-name rule, ".<name>.tmp-XXXXXX", so that the start-up
    // clean-up knows the file a killed export left behind.
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkostemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a temp file in " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // The error text is built first, because close and unlink may overwrite errno.
        error = what + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpName.data());
        return false;
    };
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) return fail("cannot sync " + path);
    // Not handled through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmpName.data());
        return false;
    }
    // Replaces an existing file in one step, so other processes see either the old content or the
    // whole new one.
    if (::rename(tmpName.data(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmpName.data());
        return false;
    }
    // Syncing the folder makes the rename itself survive a crash. Its result is not checked, since
    // the new file is already in place.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace xlsx
