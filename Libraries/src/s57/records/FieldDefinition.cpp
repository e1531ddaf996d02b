#include <s57/records/FieldDefinition.h>

namespace s57 {

SFieldDefinition::SFieldDefinition(const char* tag_, bool repeating_, bool twoByte_,
                                   std::initializer_list<uint32_t> widths_)
    : tag(tag_), tagCode(TagCode(tag_)), twoByte(twoByte_), repeating(repeating_), widths(widths_), subfieldCount(widths_.size())
{
    uint32_t sum = 0;
    for (uint32_t w : widths) {
        if (w == 0)
            return;
        sum += w;
    }
    groupSize = sum;
}

namespace fielddef {
const SFieldDefinition k0001("0001", false, false, {2});
const SFieldDefinition kDSID("DSID", false, false, {1, 4, 1, 1, 0, 0, 0, 8, 8, 4, 1, 0, 0, 1, 2, 0});
const SFieldDefinition kDSSI("DSSI", false, false, {1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4});
const SFieldDefinition kDSPM("DSPM", false, false, {1, 4, 1, 1, 1, 4, 1, 1, 1, 1, 4, 4, 0});
const SFieldDefinition kVRID("VRID", false, false, {1, 4, 2, 1});
const SFieldDefinition kATTV("ATTV", true, false, {2, 0});
const SFieldDefinition kVRPC("VRPC", false, false, {1, 2, 2});
const SFieldDefinition kVRPT("VRPT", true, false, {1, 4, 1, 1, 1, 1});
const SFieldDefinition kSGCC("SGCC", false, false, {1, 2, 2});
const SFieldDefinition kSG2D("SG2D", true, false, {4, 4});
const SFieldDefinition kSG3D("SG3D", true, false, {4, 4, 4});
const SFieldDefinition kARCC("ARCC", true, false, {1, 1, 1, 4, 4});
const SFieldDefinition kAR2D("AR2D", true, false, {4, 4, 4, 4, 4, 4});
const SFieldDefinition kFRID("FRID", false, false, {1, 4, 1, 1, 2, 2, 1});
const SFieldDefinition kFOID("FOID", false, false, {2, 4, 2});
const SFieldDefinition kATTF("ATTF", true, false, {2, 0});
const SFieldDefinition kNATF("NATF", true, false, {2, 0});
const SFieldDefinition kNATF2("NATF", true, true, {2, 0});
const SFieldDefinition kFFPC("FFPC", false, false, {1, 2, 2});
const SFieldDefinition kFFPT("FFPT", true, false, {2, 4, 2, 1, 0});
const SFieldDefinition kFSPC("FSPC", false, false, {1, 2, 2});
const SFieldDefinition kFSPT("FSPT", true, false, {1, 4, 1, 1, 1});
} // namespace fielddef

} // namespace s57
