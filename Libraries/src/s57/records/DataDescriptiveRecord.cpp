/*
 * Builds the DDR of a base file from two tables, one of field descriptions and one of parent and
 * child tags. The bytes are assembled once, on first use, and then shared: GetData and GetLength
 * give them raw, while GetBaseFileDdr gives them as a parsed record. Lengths and offsets are
 * computed during assembly, so a table edit carries through to the directory and leader.
 */
#include <s57/records/DataDescriptiveRecord.h>

#include <cstdio>
#include <string>
#include <vector>

namespace s57 {

namespace {

// One field of the DDR. The parts are written in the order controls, name, descriptor, formats,
// with a unit separator (0x1F) between name, descriptor and formats and a field terminator (0x1E)
// at the end.
struct SDdrTemplateField {
    const char* tag;
    const char* controls;
    const char* name;
    const char* descriptor;
    const char* formats;
};

// Labels in a descriptor pair up with the formats once repeat counts are expanded:
// "VPUI!VPIX!NVPT" with "(b11,2b12)" makes VPUI b11 and the other two b12. A leading "*" starts a
// repeating group. Adding a label without its format would shift the ones after it.
const SDdrTemplateField kDdrTemplateFields[] = {
    {"0001", "0500;&   ", "ISO/IEC 8211 Record Identifier", "", "(b12)"},
    {"DSID", "1600;&   ", "Data set identification field",
     "RCNM!RCID!EXPP!INTU!DSNM!EDTN!UPDN!UADT!ISDT!STED!PRSP!PSDN!PRED!PROF!AGEN!COMT",
     "(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)"},
    {"DSSI", "1600;&   ", "Data set structure information field",
     "DSTR!AALL!NALL!NOMR!NOCR!NOGR!NOLR!NOIN!NOCN!NOED!NOFA", "(3b11,8b14)"},
    {"DSPM", "1600;&   ", "Data set parameter field",
     "RCNM!RCID!HDAT!VDAT!SDAT!CSCL!DUNI!HUNI!PUNI!COUN!COMF!SOMF!COMT", "(b11,b14,3b11,b14,4b11,2b14,A)"},
    {"VRID", "1600;&   ", "Vector record identifier field", "RCNM!RCID!RVER!RUIN", "(b11,b14,b12,b11)"},
    {"ATTV", "2600;&   ", "Vector record attribute field", "*ATTL!ATVL", "(b12,A)"},
    {"VRPC", "1600;&   ", "Vector Record Pointer Control field", "VPUI!VPIX!NVPT", "(b11,2b12)"},
    {"VRPT", "2600;&   ", "Vector record pointer field", "*NAME!ORNT!USAG!TOPI!MASK", "(B(40),4b11)"},
    {"SGCC", "1600;&   ", "Coordinate Control Field", "CCUI!CCIX!CCNC", "(b11,2b12)"},
    {"SG2D", "2500;&   ", "2-D coordinate field", "*YCOO!XCOO", "(2b24)"},
    {"SG3D", "2500;&   ", "3-D coordinate (sounding array) field", "*YCOO!XCOO!VE3D", "(3b24)"},
    {"FRID", "1600;&   ", "Feature record identifier field", "RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN",
     "(b11,b14,2b11,2b12,b11)"},
    {"FOID", "1600;&   ", "Feature object identifier field", "AGEN!FIDN!FIDS", "(b12,b14,b12)"},
    {"ATTF", "2600;&-A ", "Feature record attribute field", "*ATTL!ATVL", "(b12,A)"},
    {"NATF", "2600;&-A ", "Feature record national attribute field", "*ATTL!ATVL", "(b12,A)"},
    {"FFPC", "1600;&   ", "Feature record to feature object pointer control field", "FFUI!FFIX!NFPT",
     "(b11,2b12)"},
    {"FFPT", "2600;&   ", "Feature record to feature object pointer field", "*LNAM!RIND!COMT", "(B(64),b11,A)"},
    {"FSPC", "1600;&   ", "Feature record to spatial record pointer control field", "FSUI!FSIX!NSPT",
     "(b11,2b12)"},
    {"FSPT", "2600;&   ", "Feature record to spatial record pointer field", "*NAME!ORNT!USAG!MASK",
     "(B(40),3b11)"},
};

// Each pair is parent then child, and together they form the tree of fields under "0001". A new
// entry in kDdrTemplateFields needs a pair here too.
const char* const kDdrTemplatePairs[][2] = {
    {"0001", "DSID"}, {"DSID", "DSSI"}, {"0001", "DSPM"}, {"0001", "VRID"}, {"VRID", "ATTV"}, {"VRID", "VRPC"},
    {"VRID", "VRPT"}, {"VRID", "SGCC"}, {"VRID", "SG2D"}, {"VRID", "SG3D"}, {"0001", "FRID"}, {"FRID", "FOID"},
    {"FRID", "ATTF"}, {"FRID", "NATF"}, {"FRID", "FFPC"}, {"FRID", "FFPT"}, {"FRID", "FSPC"}, {"FRID", "FSPT"},
};

std::vector<uint8_t> BuildDdrTemplate()
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::string fcf = "0000;&   \x1f";
    // Tags are four characters and run on without separators: 18 pairs make 144 bytes, and with
    // the ten before and the terminator the field has 155.
    for (const auto& pair : kDdrTemplatePairs)
        fcf += std::string(pair[0]) + pair[1];
    fcf += '\x1e';
    fields.emplace_back("0000", fcf);
    for (const SDdrTemplateField& f : kDdrTemplateFields)
        fields.emplace_back(f.tag, std::string(f.controls) + f.name + '\x1f' + f.descriptor + '\x1f' + f.formats +
                                       '\x1e');
    std::string directory, area;
    char entry[16];
    for (const auto& [tag, bytes] : fields) {
        // Three digits of length and four of position match the "3404" at the end of the leader.
        // The first entry is "0000" "155" "0000", the next "0001" "047" "0155". A field over 999
        // bytes would break this layout.
        std::snprintf(entry, sizeof entry, "%03zu%04zu", bytes.size(), area.size());
        directory += tag + entry;
        area += bytes;
    }
    directory += '\x1e';
    // Field data starts after leader and directory: 20 entries of 11 bytes and a terminator make
    // 221, so the base is 245.
    const size_t base = 24 + directory.size();
    char leader[32];
    // The text comes to exactly 24 characters, as both numbers are padded to five digits.
    std::snprintf(leader, sizeof leader, "%05zu3LE1 09%05zu ! 3404", base + area.size(), base);
    const std::string all = std::string(leader, 24) + directory + area;
    return std::vector<uint8_t>(all.begin(), all.end());
}

const std::vector<uint8_t>& DdrTemplateBytes()
{
    // A local static is built on the first call, safely across threads, and its bytes stay put
    // until the program ends.
    static const std::vector<uint8_t> bytes = BuildDdrTemplate();
    return bytes;
}

} // namespace

CDataDescriptiveRecord::CDataDescriptiveRecord(const uint8_t* data, size_t length)
    : iso8211::CDataDescriptiveRecord(data, length)
{
    // The descriptions are built in the constructor because the shared instance is handed out as
    // const.
    CreateDataDescriptions();
}

const CDataDescriptiveRecord& CDataDescriptiveRecord::GetBaseFileDdr()
{
    // The byte vector is complete before this object is, so it is also destroyed later and the
    // data outlives the record.
    static const CDataDescriptiveRecord ddr(DdrTemplateBytes().data(), DdrTemplateBytes().size());
    return ddr;
}

const uint8_t* CDataDescriptiveRecord::GetData() { return DdrTemplateBytes().data(); }

uint32_t CDataDescriptiveRecord::GetLength() { return static_cast<uint32_t>(DdrTemplateBytes().size()); }

} // namespace s57
