// The settings store: any file text parses, what parses is written back and
// read again unchanged, every entry read from the file is answered by the
// store, and typed values set from the input's bytes come back as they went in
// after a flush and a fresh read.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FuzzEnvironment.h"
#include "engine/SettingsStore.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "settings: %s: \"%s\"\n", what, detail.c_str());
    std::abort();
}

// Copies at most sizeof(T) of the input's first bytes. A shorter input leaves the rest of the
// value zero, and the copy needs no alignment of data.
template <typename T>
T bytesAs(const uint8_t* data, size_t size) {
    T value{};
    std::memcpy(&value, data, std::min(sizeof value, size));
    return value;
}

// NaN differs from itself under ==, so two NaNs count as equal here; otherwise an input whose
// bytes form a NaN would fail the round trip.
template <typename T>
bool same(T a, T b) {
    return a == b || (std::isnan(static_cast<double>(a)) && std::isnan(static_cast<double>(b)));
}

// The results of the four typed getters are ignored: they are called so that any stored text goes
// through their conversions. The text and the blob length are what is compared.
void expectEntries(engine::SettingsStore* store, const std::map<std::string, std::string>& entries) {
    for (const auto& [key, value] : entries) {
        if (!store->hasKey(key) || store->getStringForKey(key) != value) fail("entry lost or changed", key);
        store->getIntegerForKey(key, 7);
        store->getFloatForKey(key, 7);
        store->getDoubleForKey(key, 7);
        store->getBoolForKey(key, true);
        if (store->getDataForKey(key).size() != value.size()) fail("blob size", key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::SettingsStore;
    auto& environment = fuzzing::FuzzEnvironment::get();
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::map<std::string, std::string> entries = SettingsStore::parse(text);
    // The maps are compared, not the texts, so serialize may write the entries in another form
    // than the input had.
    if (SettingsStore::parse(SettingsStore::serialize(entries)) != entries) fail("round trip", text);

    const std::string file = environment.writable() + SettingsStore::FILE_NAME;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before reloadFrom reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    SettingsStore* store = SettingsStore::getInstance();
    store->reloadFrom(environment.writable());
    expectEntries(store, entries);

    const auto d = bytesAs<double>(data, size);
    const auto f = bytesAs<float>(data, size);
    const auto i = bytesAs<int>(data, size);
    const std::string key = text.substr(0, 16);
    store->setDoubleForKey(key + ".d", d);
    store->setFloatForKey(key + ".f", f);
    store->setIntegerForKey(key + ".i", i);
    store->setBoolForKey(key + ".b", (i & 1) != 0);
    store->setStringForKey(key + ".s", text);
    if (!store->flush()) fail("flush failed", key);
    store->reloadFrom(environment.writable());
    std::map<std::string, std::string> expected = entries;
    // The input may already hold an entry under one of the five keys just written. Its old value
    // is gone by now, so it leaves the expectation.
    for (const char* suffix : {".d", ".f", ".i", ".b", ".s"}) expected.erase(key + suffix);
    expectEntries(store, expected);
    if (!same(store->getDoubleForKey(key + ".d", 1), d)) fail("double", key);
    if (!same(store->getFloatForKey(key + ".f", 1), f)) fail("float", key);
    // The default differs from i in its lowest bit, so a lost key cannot pass as a stored value.
    if (store->getIntegerForKey(key + ".i", i ^ 1) != i) fail("integer", key);
    if (store->getBoolForKey(key + ".b", (i & 1) == 0) != ((i & 1) != 0)) fail("bool", key);
    if (store->getStringForKey(key + ".s") != text) fail("string", key);

    std::error_code ec;
    std::filesystem::remove(file, ec);
    environment.reset();
    return 0;
}
