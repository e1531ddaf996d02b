// The record writers of the chart writer: identifier, header, palette,
// panel notes and panel data entries.
#include <ras/ArcCreate.h>

#include <ras/ArcMultiFile.h>
#include <ras/CodeTables.h>
#include <ras/FixedWidth.h>

#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/ProfilePrivate.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ras {

namespace {

constexpr uint32_t kRecordWriteFlags = CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeReadWrite;

// Copies the characters without the terminating zero and without padding, so the text has to fill
// its field exactly. "2.000" at offset 31 takes bytes 31 to 35, and the next field starts at 36.
void PutRecordAscii(char* buffer, const char* text)
{
    std::memcpy(buffer, text, std::strlen(text));
}

// Panel 3 with the letter N gives "N03". The identifier has three characters for the type, so the
// panel number must fit in two digits. The same text becomes the extension of the entry name.
std::wstring PanelRecordType(const wchar_t* letter, int32_t panel)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%ls%02i", letter, panel);
    return text;
}

// 20 becomes 27 / 8 * 8 = 24, while 16 stays 16. The largest length asked for here is 264 + 4 *
// 128 = 776, well inside sixteen bits.
uint16_t RoundUpToEight(size_t n)
{
    return static_cast<uint16_t>((n + 7) / 8 * 8);
}

// Low byte first whatever the byte order of the machine: 264, or 0x0108, goes out as 08 01.
void PutPaletteUint16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The manual shift field: a sign, then the magnitude in arc-minutes in six
// characters, the form the sub-panel reader takes (sign, six characters).
void FormatShiftMinutes(char* buffer, double minutes)
{
    // The sign has its own character, so the number is formatted from the magnitude and keeps all
    // six of its own. Zero gets a plus.
    buffer[0] = minutes < 0.0 ? '-' : '+';
    FormatFixedReal(buffer + 1, std::fabs(minutes), 6);
}

} // namespace

// --- identifier

CArcCreate::CRecID::CRecID(const std::wstring& recordType, const std::wstring& chartName, const std::wstring& country,
                           int32_t panelsMinusOne, const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate)
    : m_recordType(recordType),
      m_chartName(chartName),
      m_country(country),
      m_panelsMinusOne(panelsMinusOne),
      m_editionDate(editionDate),
      m_issueDate(issueDate)
{
}

std::wstring CArcCreate::CRecID::GetRecordFileName() const
{
    return m_chartName + L"." + m_recordType;
}

// Fields sit at fixed offsets with no separators, each starting where the one before ends: type 0,
// country 3, chart name 5, dates 13 and 21. Changing one width moves everything after it, and the
// record end at 45 must still fit in kSize.
void CArcCreate::CRecID::Format(char* b, int recordCount) const
{
    CopyFixedText(m_recordType, 3, b);
    const std::wstring code = FindCode(kCodeTableCountries, m_country, L"GB");
    // Cut to two characters to match the country field, which ends where the chart name begins at
    // offset 5.
    CopyFixedText(code.substr(0, 2), 2, b + 3);
    CopyFixedText(m_chartName, 8, b + 5);
    FormatFixedDate(b + 13, m_editionDate);
    FormatFixedDate(b + 21, m_issueDate);
    FormatFixedInt(b + 29, m_panelsMinusOne, 2);
    PutRecordAscii(b + 31, "2.000");
    FormatFixedInt(b + 36, recordCount, 2);
    PutRecordAscii(b + 38, "Quarvne");
    PutRecordEnd(b + 45);
}

// Puts the identifier at the head of an entry. The derived classes call it as CRecID::Write
// because their own Write, with other parameters, hides this one.
void CArcCreate::CRecID::Write(plat::mfc::CArchiveStream& entry, int recordCount) const
{
    char b[kSize];
    Format(b, recordCount);
    entry.Write(b, sizeof b);
}

// --- header

CArcCreate::CFileHDR::CFileHDR(const std::wstring& chartName, const std::wstring& country, int32_t panelsMinusOne,
                               const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate)
    : CRecID(L"HDR", chartName, country, panelsMinusOne, editionDate, issueDate)
{
    // The explanatory text is fetched once, at construction. A later change of the setting does
    // not reach a header object that already exists.
    qvx::CProfilePrivate defaults(L"ARCS Defaults");
    m_description = defaults.GetString(L"Explanatory text", L"Quarvane Ltd. Custom HCRF chart", true);
}

void CArcCreate::CFileHDR::Write(const std::wstring& folder, const std::wstring& title, int pixelSize,
                                 int overviewPixelSize, int tilesAcross, int tilesDown, int overviewAcross,
                                 int overviewDown) const
{
    CArcMultiFile entry(folder + GetRecordFileName(), kRecordWriteFlags, true);
    // The three records counted are the general record, the description and the closing record.
    // The identifier does not count itself.
    CRecID::Write(entry, 3);

    char g[kGeneralRecordSize];
    PutRecordAscii(g, "000000000");
    CopyFixedText(title, 100, g + 9);
    std::memset(g + 109, ' ', 9);
    // The numeric fields run on without gaps: 118 + 3 = 121, 121 + 4 = 125, then 128, 131, 133 and
    // 135. The full tile counts have three characters, enough for 256, but the overview counts
    // have only two.
    FormatFixedInt(g + 118, pixelSize, 3);
    FormatFixedInt(g + 121, overviewPixelSize, 4);
    FormatFixedInt(g + 125, tilesAcross, 3);
    FormatFixedInt(g + 128, tilesDown, 3);
    FormatFixedInt(g + 131, overviewAcross, 2);
    FormatFixedInt(g + 133, overviewDown, 2);
    PutRecordAscii(g + 135, "00000");
    PutRecordAscii(g + 140, "00000");
    PutRecordAscii(g + 145, "0.000");
    PutRecordEnd(g + 150);
    entry.Write(g, sizeof g);

    // This record varies in length, so it is written straight from the converted string. No length
    // is stored with it here; the record end that follows marks where it stops.
    const std::string description = plat::text::ToAnsi(m_description);
    entry.Write(description.data(), description.size());
    WriteRecordEnd(entry);

    char closing[20];
    PutRecordAscii(closing, "000000000");
    PutRecordAscii(closing + 9, "Quarvane");
    PutRecordEnd(closing + 17);
    entry.Write(closing, sizeof closing);
    entry.Close();
}

// --- palette

CArcCreate::CFilePAL::CFilePAL(const std::wstring& chartName, const std::wstring& country, int32_t panelsMinusOne,
                               const pvc::CDateTime& editionDate, const pvc::CDateTime& issueDate)
    : CRecID(L"PAL", chartName, country, panelsMinusOne, editionDate, issueDate)
{
}

// Builds the binary part of the palette entry: three colour blocks (day 1, dusk 2, night 3), two
// code blocks and eight closing zeros. Two colours give 3 * 16 + 2 * 272 + 8 = 600 bytes.
std::vector<uint8_t> CArcCreate::CFilePAL::Blocks(const std::vector<uint32_t>& day, const std::vector<uint32_t>& dusk,
                                                  const std::vector<uint32_t>& night)
{
    const size_t n = day.size();
    // The day palette sets the colour count; longer dusk or night palettes are accepted and their
    // surplus is ignored. Above 128 colours the filler count 256 - 2 * n further down would wrap
    // round to a huge unsigned number.
    if (dusk.size() < n || night.size() < n || n > 128)
        throw plat::mfc::CInvalidArgException();
    std::vector<uint8_t> out;
    const std::vector<uint32_t>* palettes[3] = {&day, &dusk, &night};
    for (int block = 1; block <= 3; ++block) {
        const size_t start = out.size();
        // Eight header bytes plus four for each colour, rounded up. Three colours need 20 bytes,
        // so the block is 24 long and the resize at its end adds four zeros to match the stored
        // length.
        const uint16_t length = RoundUpToEight(8 + 4 * n);
        out.push_back(0x00);
        out.push_back(static_cast<uint8_t>(block));
        PutPaletteUint16(out, length);
        PutPaletteUint16(out, static_cast<uint16_t>(n));
        PutPaletteUint16(out, 0);
        const std::vector<uint32_t>& colours = *palettes[block - 1];
        for (size_t i = 0; i < n; ++i) {
            // An entry is the colour's index and then its three low bytes, lowest first. Colour 5
            // with the value 0x00332211 is stored as 05 11 22 33; the top byte is dropped.
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(static_cast<uint8_t>(colours[i] & 0xFF));
            out.push_back(static_cast<uint8_t>((colours[i] >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>((colours[i] >> 16) & 0xFF));
        }
        out.resize(start + length, 0);
    }
    for (int block = 1; block <= 2; ++block) {
        const size_t start = out.size();
        // The block describes 256 codes in entries of unequal size: n of four bytes, n of two and
        // 256 - 2 * n of one. That makes 256 + 4 * n bytes, and the header adds eight.
        const uint16_t length = RoundUpToEight(264 + 4 * n);
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(block));
        PutPaletteUint16(out, length);
        PutPaletteUint16(out, 256);
        PutPaletteUint16(out, 0);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(0x01);
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(0x01);
            out.push_back(0x00);
        }
        // Entry n + i stands for colour i, the same code that EncodeRun writes for a run of colour
        // i when its colours argument equals n. The order of these loops therefore matters.
        for (size_t i = 0; i < n; ++i) {
            out.push_back(0x02);
            out.push_back(static_cast<uint8_t>(i));
        }
        // Fills the codes left over, so that the entries add up to 256. With 100 colours there are
        // 56 of them, with 128 none.
        out.insert(out.end(), 256 - 2 * n, 0x07);
        out.resize(start + length, 0);
    }
    out.insert(out.end(), 8, 0);
    return out;
}

void CArcCreate::CFilePAL::Write(const std::wstring& folder, const std::vector<uint32_t>& day,
                                 const std::vector<uint32_t>& dusk, const std::vector<uint32_t>& night) const
{
    // Built before the entry is opened, so palettes that are refused throw without creating an
    // entry.
    const std::vector<uint8_t> blocks = Blocks(day, dusk, night);
    CArcMultiFile entry(folder + GetRecordFileName(), kRecordWriteFlags, true);
    // Six stands for the three colour blocks, the two code blocks and the closing zeros.
    CRecID::Write(entry, 6);
    entry.Write(blocks.data(), blocks.size());
    entry.Close();
}

// --- panels

void CArcCreate::CSubPanel::FormatHeader(char* r, int number, int count) const
{
    // Blanks first, because the projection branches fill different parts of bytes 167 to 214 and
    // an unlisted projection code fills none of them. Without this, stack leftovers would reach
    // the entry.
    std::memset(r, ' ', kHeaderSize);
    // Number and count have one character each, so the layout has room for at most nine sub-panels
    // in a panel.
    FormatFixedInt(r, number, 1);
    FormatFixedInt(r + 1, count, 1);
    CopyFixedText(name, 100, r + 2);
    CopyFixedText(projectionCode, 2, r + 102);
    CopyFixedText(ellipsoidName, 30, r + 104);
    FormatFixedReal(r + 134, semiMajorAxis, 13);
    FormatFixedReal(r + 147, eccentricitySquared, 12);
    FormatFixedInt(r + 159, scale, 8);
    // Bytes 167 to 178 and 179 to 190 are two slots of twelve characters. A slot takes either a
    // real number or one coordinate followed by "000", and the projection code decides which.
    if (projectionCode == L"MC") {
        FormatFixedLatLon(r + 167, projectionReference, true);
        PutRecordAscii(r + 176, "000");
        FormatFixedReal(r + 203, skewAngle, 12);
    } else if (projectionCode == L"TC") {
        FormatFixedReal(r + 167, extraParameter, 12);
        FormatFixedLatLon(r + 179, projectionReference, false);
        PutRecordAscii(r + 188, "000");
        FormatFixedReal(r + 203, skewAngle, 12);
    } else if (projectionCode == L"PG") {
        FormatFixedLatLon(r + 167, projectionReference, true);
        PutRecordAscii(r + 176, "000");
        FormatFixedLatLon(r + 179, projectionReference, false);
        PutRecordAscii(r + 188, "000");
    }
    CopyFixedText(datumCode, 3, r + 215);
    CopyFixedText(std::wstring(1, datumLetter), 1, r + 218);
    CopyFixedText(FindCode(kCodeTableDepthUnits, depthUnits, L"6"), 1, r + 219);
    CopyFixedText(FindCode(kCodeTableSoundingDatums, depthDatum, L"00"), 2, r + 220);
    CopyFixedText(FindCode(kCodeTableDepthUnits, heightUnits, L"6"), 1, r + 222);
    CopyFixedText(FindCode(kCodeTableSoundingDatums, heightDatum, L"00"), 2, r + 223);
    // An undefined shift is written as plus zero, so both fields are filled either way. The factor
    // 60 turns degrees into minutes: -0.05 degrees becomes a minus sign and 3 minutes.
    const bool hasShift = !manualShift.IsUndefined();
    FormatShiftMinutes(r + 225, hasShift ? manualShift.Lat() * 60.0 : 0.0);
    FormatShiftMinutes(r + 232, hasShift ? manualShift.Lon() * 60.0 : 0.0);
    FormatFixedReal(r + 239, 0.0, 6);
    FormatFixedReal(r + 245, 0.0, 6);
    PutRecordEnd(r + 251);
}

void CArcCreate::CSubPanel::Write(plat::mfc::CArchiveStream& entry, int number, int count) const
{
    // The reference loop below indexes the pixels by the number of positions. Checking first keeps
    // it in range and throws before this sub-panel has written anything; surplus pixels are
    // ignored.
    if (referencePixels.size() < referencePositions.size())
        throw plat::mfc::CInvalidArgException();
    char header[kHeaderSize];
    FormatHeader(header, number, count);
    entry.Write(header, sizeof header);
    nativeGeoToPixel.Write(entry);
    nativePixelToGeo.Write(entry);
    wgs84GeoToPixel.Write(entry);
    wgs84PixelToGeo.Write(entry);

    // Each outline point takes 8 + 9 = 17 characters, so four points make 68 plus the record end.
    // An empty outline still writes the record end.
    std::vector<char> record(outline.size() * 17 + kRecordEndSize);
    char* p = record.data();
    // The outline was made from pixel positions and is read back into
    // them: nearest, so that cutting adds no one-sided bias.
    for (const auto& position : outline) {
        FormatNearestLatLon(p, position, true);
        FormatNearestLatLon(p + 8, position, false);
        p += 17;
    }
    PutRecordEnd(p);
    entry.Write(record.data(), record.size());

    // A reference point takes 8 + 9 + 5 + 5 = 27 characters. The buffer is reused at a new size
    // and may move, so p has to be fetched again afterwards.
    record.assign(referencePositions.size() * 27 + kRecordEndSize, ' ');
    p = record.data();
    for (size_t i = 0; i < referencePositions.size(); ++i) {
        FormatFixedLatLon(p, referencePositions[i], true);
        FormatFixedLatLon(p + 8, referencePositions[i], false);
        FormatFixedInt(p + 17, referencePixels[i].X, 5);
        FormatFixedInt(p + 22, referencePixels[i].Y, 5);
        p += 27;
    }
    PutRecordEnd(p);
    entry.Write(record.data(), record.size());
}

CArcCreate::CFileNxx::CFileNxx(const std::wstring& chartName, int32_t panel, const std::wstring& country,
                               int32_t panelsMinusOne, const pvc::CDateTime& editionDate,
                               const pvc::CDateTime& issueDate)
    : CRecID(PanelRecordType(L"N", panel), chartName, country, panelsMinusOne, editionDate, issueDate)
{
}

void CArcCreate::CFileNxx::Write(const std::wstring& folder) const
{
    CArcMultiFile entry(folder + GetRecordFileName(), kRecordWriteFlags, true);
    CRecID::Write(entry, static_cast<int>(notes.size()));
    entry.Close();
}

// The sub-panels start out default-constructed. A negative count is taken as zero, since its cast
// to size_t would ask for an enormous vector.
CArcCreate::CFilePxx::CFilePxx(const std::wstring& chartName, int32_t panel, int32_t subPanelCount,
                               const std::wstring& country, int32_t panelsMinusOne, const pvc::CDateTime& editionDate,
                               const pvc::CDateTime& issueDate)
    : CRecID(PanelRecordType(L"P", panel), chartName, country, panelsMinusOne, editionDate, issueDate),
      subPanels(static_cast<size_t>(std::max<int32_t>(subPanelCount, 0)))
{
}

void CArcCreate::CFilePxx::Write(const std::wstring& folder) const
{
    CArcMultiFile entry(folder + GetRecordFileName(), kRecordWriteFlags, true);
    const int count = static_cast<int>(subPanels.size());
    // Each sub-panel writes seven records: its header, four transformations, the outline and the
    // reference points. Two sub-panels therefore announce 14.
    CRecID::Write(entry, 7 * count);
    for (int i = 0; i < count; ++i)
        subPanels[static_cast<size_t>(i)].Write(entry, i + 1, count);
    entry.Close();
}

} // namespace ras
