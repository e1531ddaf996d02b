// Static layout of one kind of S-57 field as the program holds it: tag,
// repeating and two-byte flags and the byte width of each subfield (0 =
// variable, ended by a unit terminator). One process-wide constant per field
// kind of base and update files; fields (FileField.h) name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace s57 {

struct SFieldDefinition {
    SFieldDefinition(const char* tag, bool repeating, bool twoByte, std::initializer_list<uint32_t> widths);

    // A tag of four characters as one number (its first character in the
    // low byte), so that fields are found by tag without comparing strings;
    // kNoTagCode for a tag of another length.
    static constexpr uint64_t kNoTagCode = uint64_t(1) << 32;
    static constexpr uint64_t TagCode(std::string_view tag)
    {
        if (tag.size() != 4)
            return kNoTagCode;
        uint64_t code = 0;
        for (size_t i = 4; i-- > 0;)
            code = code << 8 | static_cast<unsigned char>(tag[i]);
        return code;
    }

    std::string tag;
    uint64_t tagCode = kNoTagCode; // TagCode(tag)
    bool twoByte = false;
    bool repeating = false;
    std::vector<uint32_t> widths;
    size_t subfieldCount = 0;
    // Sum of the widths when none is variable, else 0.
    uint32_t groupSize = 0;

    // Width i; 1 for an index outside the subfields.
    uint32_t GetWidth(size_t i) const { return i < widths.size() ? widths[i] : 1; }
    // Bytes of one terminator: 1, or 2 in a two-byte field.
    size_t TerminatorSize() const { return twoByte ? 2 : 1; }
};

// The definitions of base and update file fields.
namespace fielddef {
extern const SFieldDefinition k0001;
extern const SFieldDefinition kDSID;
extern const SFieldDefinition kDSSI;
extern const SFieldDefinition kDSPM;
extern const SFieldDefinition kVRID;
extern const SFieldDefinition kATTV;
extern const SFieldDefinition kVRPC;
extern const SFieldDefinition kVRPT;
extern const SFieldDefinition kSGCC;
extern const SFieldDefinition kSG2D;
extern const SFieldDefinition kSG3D;
extern const SFieldDefinition kARCC;
extern const SFieldDefinition kAR2D;
extern const SFieldDefinition kFRID;
extern const SFieldDefinition kFOID;
extern const SFieldDefinition kATTF;
extern const SFieldDefinition kNATF;
// NATF of lexical level 2: UTF-16 texts with two-byte terminators.
extern const SFieldDefinition kNATF2;
extern const SFieldDefinition kFFPC;
extern const SFieldDefinition kFFPT;
extern const SFieldDefinition kFSPC;
extern const SFieldDefinition kFSPT;
} // namespace fielddef

} // namespace s57
