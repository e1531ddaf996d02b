// A BSB patch file (".ptc"): one update for one panel of one chart. Its file
// name says which chart and panel it patches, the chart edition it brings,
// the kind of patch and whether it carries a documentation file or a panel
// image ("0018751_01_03_02_NTM_KAP.ptc": chart 18751, panel 1, edition 3
// update 2, a notice-to-mariners patch of the panel image). Its text header
// names the chart edition the patch applies to and lists the image tiles
// ("TL" records) whose run data follow the header.
//
// The update run holds patches in several sets at once: create them on the
// heap and share them (std::shared_ptr).
#pragma once

#include <ras/EditionNumber.h>

#include <plat/gdi/Types.h>
#include <pvc/DateTime.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::fs {
class CFileError;
}

namespace ras {

// The kind of patch, from the file name's type part.
enum class BsbPatchType : int32_t {
    Ntm = 0,   // "NTM": tiles for a notice to mariners
    Nce = 1,   // "NCE": tiles for a new chart edition
    Cht = 2,   // "CHT": a whole replacement
};

// What the patch carries, from the file name's last part.
enum class BsbPatchSubType : int32_t {
    Bsb = 0,   // "BSB": a documentation file
    Kap = 1,   // "KAP": a panel image
};

// Throws the framework's file exception (plat::mfc::CFileException) for a
// failure of the platform's file layer on `path`.
[[noreturn]] void ThrowBsbFileException(const plat::fs::CFileError& error, const std::wstring& path);

// The fields a patch file's name gives. The title (the name without folder
// and extension) is cut at "_" into six parts, chart number, panel number,
// edition, update, type and sub-type, or seven, with an ignored part after
// the edition; runs of "_" count as one and parts are trimmed. A name that
// does not follow that form throws env::CExceptionUser (unit
// "BsbPatchFileName").
class CBsbPatchFileName {
public:
    explicit CBsbPatchFileName(const std::wstring& path);

    // The path as passed in.
    const std::wstring& GetPath() const { return m_path; }
    // The store key of the patched panel ("B18751_A"), upper case; a
    // documentation file patch is for panel A.
    const std::wstring& GetChartKey() const { return m_chartKey; }
    // Edition and update from the name.
    const CEditionNumber& GetEditionNumber() const { return m_editionNumber; }
    BsbPatchType GetType() const { return m_type; }
    BsbPatchSubType GetSubType() const { return m_subType; }
    // Chart number and panel part without their leading zeros: "18751_1".
    const std::wstring& GetWorkingName() const { return m_workingName; }
    // Chart number without leading zeros and ".BSB": "18751.BSB".
    const std::wstring& GetDocumentationFileName() const { return m_documentationFileName; }

    // Leading "0" characters removed while more than one character is left:
    // "007" gives "7", "000" gives "0".
    static std::wstring RemoveLeadingZeros(const std::wstring& text);

private:
    std::wstring m_path;
    std::wstring m_chartKey;
    CEditionNumber m_editionNumber;
    BsbPatchType m_type = BsbPatchType::Ntm;
    BsbPatchSubType m_subType = BsbPatchSubType::Bsb;
    std::wstring m_workingName;
    std::wstring m_documentationFileName;
};

class CBsbPatch : public CBsbPatchFileName {
public:
    // One "TL" record: seven integers in record order; the first four place
    // the tile (x, y) and give its size in pixels.
    struct CTileRecord {
        std::array<int32_t, 7> values{};

        int32_t X() const { return values[0]; }
        int32_t Y() const { return values[1]; }
        int32_t Width() const { return values[2]; }
        int32_t Height() const { return values[3]; }

        friend bool operator==(const CTileRecord&, const CTileRecord&) = default;
    };

    // The header records of a patch file, read in text mode up to the first
    // SUB byte. Missing records leave their fields empty, unset or 0 (the
    // edition number: edition 0 without an update number).
    class CHeader {
    public:
        // Reads the records of the file. Throws plat::mfc::CFileException
        // when it cannot be opened or read, and plat::mfc::CInvalidArgException
        // for a "TL" record of one to six numbers or with a number beyond
        // the signed 32-bit range.
        explicit CHeader(const std::wstring& path);

        const std::wstring& GetName() const { return m_name; }
        const pvc::CDateTime& GetEditionDate() const { return m_editionDate; }
        const pvc::CDateTime& GetNoticeDate() const { return m_noticeDate; }
        int32_t GetSourceEdition() const { return m_sourceEdition; }
        const CEditionNumber& GetEditionNumber() const { return m_editionNumber; }
        // The format version times 100, the fraction cut off.
        int32_t GetVersion() const { return m_version; }
        const std::vector<CTileRecord>& GetTileRecords() const { return m_tileRecords; }

        // An "SE" text: the leading decimal number of its first token; 0 when
        // it begins without one or the number is beyond 32 bits.
        static int32_t ParseSourceEdition(const std::wstring& text);
        // The first seven numbers of a "TL" record, each cut towards zero;
        // throws plat::mfc::CInvalidArgException for fewer than seven or a
        // number outside the signed 32-bit range.
        static CTileRecord MakeTileRecord(const std::vector<double>& numbers);

    private:
        std::wstring m_name;
        pvc::CDateTime m_editionDate;
        pvc::CDateTime m_noticeDate;
        int32_t m_sourceEdition = 0;
        CEditionNumber m_editionNumber;
        int32_t m_version = 0;
        std::vector<CTileRecord> m_tileRecords;
    };

    // One decoded image block of the patch: its place and size in source
    // image pixels (the first four numbers of its "TL" record) and its
    // width x height KAP colour indices, row after row; 0 leaves the chart's
    // pixel as it is.
    class CTileBlock {
    public:
        CTileBlock(int32_t x, int32_t y, int32_t width, int32_t height);

        int32_t m_x;
        int32_t m_y;
        int32_t m_width;
        int32_t m_height;
        std::vector<uint8_t> m_pixels;
    };

    // Parses the file name, then reads the header.
    explicit CBsbPatch(const std::wstring& path);
    CBsbPatch(const CBsbPatch&) = delete;
    CBsbPatch& operator=(const CBsbPatch&) = delete;

    const CHeader& GetHeader() const { return m_header; }
    // The file title: the name without folder and extension.
    std::wstring GetTitle() const;

    // Decodes the blocks of the "TL" records from the tile data after the
    // header, replacing any decoded before. Every block must be 1 pixel or
    // more wide and high and no larger than the image it patches. A block
    // that does not fit the file throws env::CExceptionUser "Badly formed
    // patch file" (unit "BsbPatch") with the fault as detail; nothing is
    // allocated from a block's size before it has passed.
    void DecodeTiles(const plat::gdi::Size& imageSize);
    const std::vector<CTileBlock>& GetBlocks() const { return m_blocks; }

    // The decoding over the patch file's bytes: the 32-bit big-endian
    // position of the offset table 12 bytes before the end, one offset a
    // record, the depth byte before the first block's runs.
    static std::vector<CTileBlock> DecodeBlocks(const uint8_t* data, size_t length,
                                                const std::vector<CTileRecord>& records,
                                                const plat::gdi::Size& imageSize);

private:
    CHeader m_header;
    std::vector<CTileBlock> m_blocks;
};

} // namespace ras
