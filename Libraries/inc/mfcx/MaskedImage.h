// Icon and cursor images kept as their resource bytes (a device-independent
// bitmap with its transparency mask) with a hot spot, as the older icon
// archives hold them, and symbols: named icons, which the raster chart store
// keeps in its chart records. Archives come from stores on disk: every
// count, length and header field is checked, and a damaged record raises
// the archive's error.
#pragma once

#include <mfcx/Icon.h>

#include <plat/Archive.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mfcx {

class CMaskedImage : public plat::mfc::CObject {
public:
    CMaskedImage() = default;

    // Copies the resource bytes (a cursor's start with its hot spot); false
    // when the header cannot be used.
    bool Load(bool isIcon, const uint8_t* bytes, size_t size);

    int32_t GetWidth() const { return m_bitmapWidth; }
    int32_t GetHeight() const { return m_bitmapHeight / 2; }
    plat::gdi::Point GetHotSpot() const { return {m_hotX, m_hotY}; }
    int16_t GetTransparentIndex() const { return m_transparentIndex; }
    uint16_t GetBitCount() const { return m_bitCount; }
    const std::vector<uint8_t>& GetData() const { return m_data; }

    // The image rendered as 32-bit ARGB at that size; null when it cannot be.
    std::unique_ptr<plat::gdi::Bitmap> CreateIcon(int32_t width, int32_t height) const;

    void Serialize(plat::mfc::CArchive& ar) override;

private:
    bool ReadHeader();
    void ReserveTransparentColour();
    // Sets every transparent pixel to the index.
    void SetTransparentPixels(uint32_t index);

    std::vector<uint8_t> m_data;
    int32_t m_hotX = 0;
    int32_t m_hotY = 0;
    uint16_t m_headerOffset = 0;
    int32_t m_preparedForm = 0;
    int16_t m_transparentIndex = -1;
    // The index was free and the transparent pixels were set to it.
    bool m_reserved = false;
    uint16_t m_bitCount = 0;
    int32_t m_bitmapWidth = 0;
    int32_t m_bitmapHeight = 0;
    uint32_t m_imageSize = 0;
    std::vector<uint32_t> m_colours;
};

// An icon with a name.
class CSymbol : public CIcon2 {
    PLAT_DECLARE_SERIAL(CSymbol)
public:
    CSymbol() = default;

    const std::wstring& GetName() const { return m_name; }
    void SetName(std::wstring name) { m_name = std::move(name); }

    void Serialize(plat::mfc::CArchive& ar) override;

private:
    std::wstring m_name;
};

// An archive byte array (count, then bytes), read in pieces so that a
// damaged count runs into the end of the data first.
std::vector<uint8_t> ReadArchiveByteArray(plat::mfc::CArchive& ar);

} // namespace mfcx
