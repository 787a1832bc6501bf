#pragma once
// Reads the asset manifest: one asset per line, or a block for drawn icons.
//
//   # a comment ('#' followed by a blank, or a line starting with '#')
//   let NAME = words...               defines $NAME (or ${NAME}) for later lines
//   KIND PATH key=value ...            one asset at PATH below the output folder
//   @sets KIND PATH key=value ...      the same asset in every resource-set folder, scaled
//   KIND PATH key=value ... {          a block: one drawing command per line, up to '}'
//   shape NAME {                       a named block of drawing commands, no asset;
//                                      'use NAME' in a later block inserts its commands
//
// Values holding blanks are quoted: text="Ver. 1". A line ending in '\' goes
// on on the next line. Paths must stay inside the output folder. A line with
// its variables put in holds at most 65536 characters, a block at most 10000
// drawing commands (those of its shapes counted).

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/AssetEntry.h"

namespace assetgen {

class ManifestParser {
public:
    // Throws ManifestError naming the offending line.
    std::vector<AssetEntry> parse(const std::string& text) const;
    std::vector<AssetEntry> parseFile(const std::filesystem::path& file) const;
};

} // namespace assetgen
