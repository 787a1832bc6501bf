/*
 * Keeps up to three titled copies of the settings block in the key-value settings store, with one
 * pair of keys per slot. The title decides whether a slot counts as used: saving writes the block
 * and then the title, and loading tests the title before it looks for bytes.
 */
#include "models/OVKQ112BTSetupStore.h"

#include <vector>

#include "engine/SettingsStore.h"

namespace {

bool validSlot(int slot) { return slot >= 1 && slot <= OVKQ112BTSetupStore::SLOT_COUNT; }

// The first max characters of a UTF-8 text (continuation bytes stay with their character).
std::string cutToCharacters(const std::string& text, std::size_t max) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a byte that starts a character is counted, and the cut falls just before the first
        // one past the limit: "aéb" with max 2 stops at byte 3 and gives "aé", not half a
        // character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == max) return text.substr(0, i);
    }
    return text;
}

} // namespace

std::string OVKQ112BTSetupStore::titleKey(int slot) {
    return "devsup.Q112bt.settings." + std::to_string(slot) + ".title";
}

std::string OVKQ112BTSetupStore::blockKey(int slot) { return "devsup.Q112bt.settings." + std::to_string(slot) + ".d"; }

std::string OVKQ112BTSetupStore::getSettingTitle(int slot) {
    if (!validSlot(slot)) return "";
    return engine::SettingsStore::getInstance()->getStringForKey(titleKey(slot));
}

bool OVKQ112BTSetupStore::save(int slot, const std::string& title, const OVKQ112BTSetupData& block) {
    if (!validSlot(slot)) return false;
    auto* store = engine::SettingsStore::getInstance();
    store->setDataForKey(blockKey(slot), std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end()));
    // An empty title leaves the slot reading as empty.
    store->setStringForKey(titleKey(slot), cutToCharacters(title, TITLE_MAX));
    return true;
}

bool OVKQ112BTSetupStore::load(int slot, OVKQ112BTSetupData& block) {
    if (getSettingTitle(slot).empty()) return false;
    auto* store = engine::SettingsStore::getInstance();
    std::vector<std::uint8_t> stored = store->getDataForKey(blockKey(slot));
    if (stored.empty()) stored = store->getDataForKey(SHARED_BLOCK_KEY);
    if (stored.empty()) return false;
    for (std::size_t i = LOAD_FIRST; i <= LOAD_LAST && i < stored.size(); ++i) block.bytes[i] = stored[i];
    return true;
}
