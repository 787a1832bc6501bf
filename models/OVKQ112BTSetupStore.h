#pragma once
// The three named sets of Q112's settings block in the settings store.
//
// Stored format (n the slot 1-3):
//   "devsup.Q112bt.settings.%d.title"  (n)  text, at most 30 characters;
//                                           absent or empty: empty slot
//   "devsup.Q112bt.settings.%d.d"      (n)  bytes: the 224-byte block
//   "devsup.Q112bt.settings.d"              bytes: the one block earlier
//                                           versions shared by all slots;
//                                           read by a slot that has none
// Each slot keeps its own block, so saving one never replaces another.
//
// A load replaces bytes 16 to 213 of the block (the tests' flags, limits,
// RCD, earth, buzzer and EVSE fields) with the stored ones; bytes 0-15 (tag,
// language, display settings, auto memory) and 214-223 stay as they are. A
// stored block shorter than 224 bytes replaces only the bytes it holds.

#include <string>

#include "models/OVKQ112BTSetupData.h"

class OVKQ112BTSetupStore {
public:
    static constexpr int SLOT_COUNT = 3;
    static constexpr std::size_t TITLE_MAX = 30; // characters
    static constexpr std::size_t LOAD_FIRST = 16;
    static constexpr std::size_t LOAD_LAST = 213;

    static std::string titleKey(int slot);
    static std::string blockKey(int slot);
    static constexpr const char* SHARED_BLOCK_KEY = "devsup.Q112bt.settings.d";

    // "" for an empty slot or a slot number outside 1-3.
    static std::string getSettingTitle(int slot);
    // Stores the title (cut to 30 characters) and the block; false for a bad slot.
    static bool save(int slot, const std::string& title, const OVKQ112BTSetupData& block);
    // Replaces the loadable bytes of block with the slot's; false (block
    // unchanged) for an empty slot, a bad slot or a slot with no stored block.
    static bool load(int slot, OVKQ112BTSetupData& block);
};
