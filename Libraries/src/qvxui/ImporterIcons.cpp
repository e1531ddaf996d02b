/*
 * Builds icon files in memory from the theme's error and warning pictures and adds them to an icon
 * table under fixed ids. ArtPng draws one size as PNG, ArtIcon joins the 16, 32 and 48 pixel
 * images behind an ICO header, and RegisterImporterIcons stores the result. A size or a whole icon
 * with no picture is left out.
 */
#include <qvxui/ImporterIcons.h>

#include <mfcx/Icon.h>
#include <plat/gdi/Bitmap.h>

#include <wx/artprov.h>
#include <wx/image.h>

#include <vector>

namespace qvxui {

namespace {

// Low byte first, as the ICO format wants: 0x1234 goes out as 34 12. Put32 keeps that order by
// writing the low half first.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The theme's picture at one size as PNG bytes; empty when there is none.
std::vector<uint8_t> ArtPng(const wxArtID& art, int side)
{
    const wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(side, side));
    if (!bitmap.IsOk())
        return {};
    wxImage image = bitmap.ConvertToImage();
    // A theme may answer with another size; the directory entry written in ArtIcon states side, so
    // the pixels must match it.
    if (image.GetWidth() != side || image.GetHeight() != side)
        image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
    plat::gdi::Bitmap pixels(side, side, plat::gdi::PixelFormat::Argb32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            const uint32_t argb = alpha << 24 | uint32_t(image.GetRed(x, y)) << 16 |
                                  uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
            pixels.SetPixel(x, y, argb);
        }
    std::vector<uint8_t> png;
    if (pixels.EncodePng(png) != plat::gdi::Status::Ok)
        return {};
    return png;
}

// An icon file of PNG images, one per size.
std::vector<uint8_t> ArtIcon(const wxArtID& art)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> images;
    for (const int side : {16, 32, 48})
        if (std::vector<uint8_t> png = ArtPng(art, side); !png.empty())
            images.emplace_back(side, std::move(png));
    if (images.empty())
        return {};
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, uint32_t(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry: with three images at 6 +
    // 48 = 54. If the first PNG has 500 bytes, the second starts at 554.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& [side, png] : images) {
        file.push_back(uint8_t(side));
        file.push_back(uint8_t(side));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, uint32_t(png.size()));
        Put32(file, offset);
        offset += uint32_t(png.size());
    }
    // Same order as the entries above, or the offsets would point at the wrong image.
    for (const auto& image : images)
        file.insert(file.end(), image.second.begin(), image.second.end());
    return file;
}

} // namespace

void RegisterImporterIcons(mfcx::CIconResources* resources)
{
    mfcx::CIconResources& table = resources ? *resources : mfcx::CIconResources::Default();
    const struct {
        uint16_t id;
        const char* art;
    } icons[] = {{kErrorIcon, wxART_ERROR}, {kExclamationIcon, wxART_WARNING}};
    for (const auto& icon : icons)
        if (std::vector<uint8_t> file = ArtIcon(icon.art); !file.empty())
            table.Add(icon.id, true, std::move(file));
}

} // namespace qvxui
