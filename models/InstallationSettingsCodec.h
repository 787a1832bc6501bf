#pragma once
// The settings commands the installation testers (Q112, Q113) share: each
// command carries a fixed list of fields of the instrument's settings block,
// and its data text holds them one after another at fixed widths.
//
//   read request   code + "9"                      e.g. "BJ9"
//   read reply     one character (not interpreted) + the fields, e.g. "x02000"
//   write          code + "0" + the fields                       "BJ002000"
//   acknowledgement exactly "0"
//
// Field kinds (width on the wire, width in the block):
//   Flag  1 character, 1 byte: "0" off, any other character on; written "1"/"0"
//   Dec2  2 decimal digits, 1 byte        Dec3  3 decimal digits, 1 byte
//   Dec5  5 decimal digits, 2 bytes LE    Hex4  4 hexadecimal digits, 2 bytes LE
//
// A reply is checked whole before any field is stored, so a bad reply leaves
// the block as it was: a reply shorter than its layout, a decimal field with
// a character that is not a digit, or a value too large for its field
// (above 255 in 1 byte, above 65535 in 2) is refused. In a hexadecimal field
// a character other than 0-9, a-f, A-F counts as 0.
//
// A model describes its commands in a table of SettingsCommand rows; the
// codec never knows a block's layout beyond the offsets in the rows.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum class SettingsFieldKind : std::uint8_t { Flag, Dec2, Dec3, Dec5, Hex4 };

struct SettingsField {
    SettingsFieldKind kind;
    std::uint16_t offset; // byte offset in the block
};

struct SettingsCommand {
    const char* code;
    bool written; // false: read only
    std::vector<SettingsField> fields;
};

class InstallationSettingsCodec {
public:
    enum class ReplyResult { Stored, TooShort, NotANumber, TooLarge };

    // Fields of n consecutive slots: offset first + step * i.
    static std::vector<SettingsField> run(SettingsFieldKind kind, int first, int step, int count);
    static std::vector<SettingsField> at(SettingsFieldKind kind, std::initializer_list<int> offsets);

    // Characters of the fields on the wire (without the leading character).
    static std::size_t dataLength(const SettingsCommand& cmd);
    // Checks the reply data whole, then stores its fields into block.
    static ReplyResult storeReply(const SettingsCommand& cmd, const std::string& data, std::uint8_t* block,
                                  std::size_t blockSize);
    // "0" followed by the fields of block, as a write's parameter.
    static std::string writeParameter(const SettingsCommand& cmd, const std::uint8_t* block);
    // Copies the bytes of the command's fields only.
    static void copyFields(const SettingsCommand& cmd, const std::uint8_t* from, std::uint8_t* to);

    // Why a reply was refused, as the texts say it: their key and the
    // words without them.
    struct Reason {
        const char* key;
        const char* fallback;
    };
    static Reason reasonOf(ReplyResult result);
};
