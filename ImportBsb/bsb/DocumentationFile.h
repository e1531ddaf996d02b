// A BSB chart's documentation file (".BSB"): the chart's name and number,
// edition data, format version and the list of its panels with their kinds
// and image files. Every query reads the records afresh from the open file
// (CBsbRecordReader rewinds it), so queries may come in any order. Missing
// or malformed records never throw: they read as false, 0, the unset value
// or an empty result.
#pragma once

#include <ras/EditionNumber.h>

#include <plat/File.h>
#include <pvc/DateTime.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace ras {

// The kind of a panel, from its K record's TY sub-field.
enum class KappType : int32_t {
    Index = 1,
    Base = 2,
    Inset = 3,
    Extension = 4,
    Continuation = 5,
    Plan = 6,
    Department = 7,
    Graphic = 8,
    Unknown = 9,
};

// The TY keyword's kind (compared without regard to case); Unknown for any
// other text.
KappType KappTypeFromText(const std::wstring& text);

// A chart number or panel file name that may become part of a path: no
// folder separators, drive colon, "..", or control characters, and not empty.
bool IsSafeBsbFileName(const std::wstring& name);

// The file in `folder` named `name`, whatever its letter case: the exact
// name when it exists, else the first entry of the folder equal to it
// without regard to case, else the exact name (which then does not open).
std::wstring FindFileIgnoringCase(const std::wstring& folder, const std::wstring& name);

class CDocumentationFile : public plat::fs::CFile {
public:
    // Opens the file for reading, other writers denied; throws
    // plat::fs::CFileError when it cannot be opened.
    explicit CDocumentationFile(const std::wstring& path);

    // NA and NU of "CHT"; an output keeps its value when missing.
    void GetChartNameAndNumber(std::wstring& name, std::wstring& number);
    // ED of "CED"; false when missing or not a valid date.
    bool GetEditionDate(pvc::CDateTime& date);
    // SE of "CED" as a decimal or "0x" hexadecimal integer; 0 when missing
    // or not a number.
    int32_t GetSourceEdition();
    // NE of "NTM"; the unset value when missing.
    CEditionNumber GetNoticeEdition();
    // "VER" times 100, the fraction cut off; 0 when missing.
    int32_t GetVersion();
    // The creation time of the open file (UTC); false when its status cannot
    // be read.
    bool GetCreationTime(pvc::CDateTime& time);
    // One entry per K record in file order: FN, or empty without one.
    void GetPanelFiles(std::vector<std::wstring>& files);
    void GetPanelTypes(std::vector<KappType>& types);
    // The store keys of the panels installed as charts: every kind but
    // Graphic and Unknown, lettered by the K record's position.
    void GetPanelKeys(std::list<std::wstring>& keys);

    // The whole-record or sub-field text of the first record of a keyword.
    bool FindText(const std::wstring& keyword, const std::wstring& field, std::wstring& value);

    // An SE text read as GetSourceEdition reads it.
    static int32_t ParseSourceEdition(const std::wstring& text);
    // A VER text read as GetVersion reads it.
    static int32_t ParseVersion(const std::wstring& text);
};

} // namespace ras
