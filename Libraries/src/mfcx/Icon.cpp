/*
 * Loads icon and cursor images from registered resources or an archive and hands out scaled
 * bitmaps as counted handles. CIcon2 owns the images and a cache of rendered sizes, in which a
 * handle is the address of the bitmap it stands for. CIconHolder keeps one count on its handle and
 * gives it back when it changes or goes, and holders find an already loaded CIcon2 through a table
 * of weak pointers. Registries of live icons and holders let everything be released together at
 * exit.
 */
#include <mfcx/Icon.h>

#include "IconImage.h"

#include <mfcx/MaskedImage.h>
#include <plat/gdi/Graphics.h>
#include <qvx/AppInit.h>

#include <algorithm>
#include <set>

namespace mfcx {

namespace {

// A static inside the function is built on first use, so icons made during static initialisation
// find the set ready.
std::set<CIcon2*>& LiveIcons()
{
    static std::set<CIcon2*> icons;
    return icons;
}

std::set<CIconHolder*>& LiveHolders()
{
    static std::set<CIconHolder*> holders;
    return holders;
}

// Weak pointers keep the table from holding icons alive; an expired entry is loaded again by
// SetIcon.
std::map<uint16_t, std::weak_ptr<CIcon2>>& IconTable()
{
    static std::map<uint16_t, std::weak_ptr<CIcon2>> table;
    return table;
}

// The image caches are emptied before the drawing library goes.
[[maybe_unused]] const bool g_iconExitHook = [] {
    ::CAppInit::AddExitHook([] {
        // Holders go first, giving their counted handles back before the image cache is emptied.
        CIconHolder::ReleaseAll();
        CIcon2::ReleaseImageCache();
    });
    return true;
}();

// The size rule of the group directory: a width needs a height of 0 or at
// least the width; no width needs a height.
bool PassesSizeRule(int32_t width, int32_t height)
{
    // 32 x 64 and 32 x 0 pass, 32 x 16 and 0 x 0 do not, and 0 x 48 passes.
    return width != 0 ? (height == 0 || height >= width) : height != 0;
}

// An image entry's bytes, read in pieces so that a damaged length runs into
// the end of the data before much memory is taken.
std::vector<uint8_t> ReadArchiveBytes(plat::mfc::CArchive& ar, uint64_t length)
{
    constexpr uint64_t kPiece = 1u << 20;
    std::vector<uint8_t> bytes;
    while (bytes.size() < length) {
        // A length of 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kPiece, length - bytes.size()));
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        ar.ReadExact(bytes.data() + at, piece);
    }
    return bytes;
}

[[noreturn]] void ThrowArchive(int cause)
{
    throw plat::mfc::CArchiveException(cause);
}

} // namespace

std::vector<uint8_t> ReadArchiveByteArray(plat::mfc::CArchive& ar)
{
    return ReadArchiveBytes(ar, ar.ReadCount());
}

// ---------------------------------------------------------------------------

CIconResources& CIconResources::Default()
{
    static CIconResources resources;
    return resources;
}

void CIconResources::Add(uint16_t id, bool isIcon, std::vector<uint8_t> fileBytes)
{
    // The kind is part of the key, so an icon and a cursor may share an id. Adding the same pair
    // again replaces the bytes.
    m_files[{isIcon, id}] = std::move(fileBytes);
}

void CIconResources::Remove(uint16_t id, bool isIcon)
{
    m_files.erase({isIcon, id});
}

// The pointer aims into the stored entry, so it must not be kept past a Remove of that id; null
// means not registered.
const std::vector<uint8_t>* CIconResources::Find(uint16_t id, bool isIcon) const
{
    const auto it = m_files.find({isIcon, id});
    return it == m_files.end() ? nullptr : &it->second;
}

void CIconResources::AddBitmap(uint16_t id, std::vector<uint8_t> encodedBytes)
{
    m_bitmaps[id] = std::move(encodedBytes);
}

void CIconResources::RemoveBitmap(uint16_t id)
{
    m_bitmaps.erase(id);
}

const std::vector<uint8_t>* CIconResources::FindBitmap(uint16_t id) const
{
    const auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------

PLAT_IMPLEMENT_SERIAL(CIcon2, plat::mfc::CObject, 2)

CIcon2::CIcon2() : m_images(std::make_shared<const ImageList>())
{
    LiveIcons().insert(this);
}

CIcon2::~CIcon2()
{
    LiveIcons().erase(this);
}

// The list is replaced, not emptied, because it is shared as const: whoever still holds the old
// pointer keeps the old images. Clearing m_rendered destroys the scaled bitmaps, so handles given
// out before must not be used afterwards.
void CIcon2::ClearImages()
{
    m_images = std::make_shared<const ImageList>();
    m_alpha.clear();
    m_encoded.clear();
    m_rendered.clear();
}

void CIcon2::SetImages(ImageList images, std::vector<bool> alpha)
{
    // Keeps the flags parallel to the images: missing ones become false and surplus ones are cut.
    alpha.resize(images.size(), false);
    m_alpha = std::move(alpha);
    // A null entry tells StoreIcon that the image still has to be encoded.
    m_encoded.assign(images.size(), nullptr);
    m_images = std::make_shared<const ImageList>(std::move(images));
    m_rendered.clear();
}

// Grows m_alpha and m_encoded in step with the caller's list, so index i means the same image in
// each. Callers run ClearImages first and install the finished list in m_images afterwards.
void CIcon2::AppendImage(std::unique_ptr<plat::gdi::Bitmap> bitmap, int32_t hotX, int32_t hotY, bool alpha,
                         std::shared_ptr<const std::vector<uint8_t>> encoded, ImageList& images)
{
    gdix::CIconImage image;
    image.bitmap = std::move(bitmap);
    image.hotX = hotX;
    image.hotY = hotY;
    images.push_back(std::move(image));
    m_alpha.push_back(alpha);
    m_encoded.push_back(std::move(encoded));
}

// Reads the bytes of an icon or cursor file: a 6-byte header, then directory entries of 16 bytes
// that point at the images. The old images are cleared first, so a failed load leaves the icon
// empty.
bool CIcon2::Load(uint16_t resourceId, HINSTANCE module, bool isIcon)
{
    using namespace iconimage;
    ClearImages();
    const CIconResources& resources = module ? *module : CIconResources::Default();
    const std::vector<uint8_t>* file = resources.Find(resourceId, isIcon);
    if (!file || file->size() < 6)
        return false;
    const uint8_t* data = file->data();
    const size_t size = file->size();
    // The type word must be 1 for an icon and 2 for a cursor, matching what was asked for.
    if (ReadU16(data) != 0 || ReadU16(data + 2) != (isIcon ? 1 : 2))
        return false;
    const size_t count = ReadU16(data + 4);

    struct SKept {
        size_t offset = 0;
        size_t bytes = 0;
        uint16_t bitCount = 0;
        int32_t hotX = 0, hotY = 0;
    };
    std::map<std::pair<int32_t, int32_t>, SKept> kept;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + i * 16;
        // A directory cut short ends the reading, but the entries read so far are still used.
        if (at + 16 > size)
            break;
        const uint8_t* e = data + at;
        const int32_t width = e[0], height = e[1];
        const uint8_t colours = e[2], reserved = e[3];
        const uint16_t planes = ReadU16(e + 4);
        const uint32_t bytes = ReadU32(e + 8);
        const uint32_t offset = ReadU32(e + 12);
        // The offset is tested first so that size - offset cannot wrap. Comparing by subtraction
        // also avoids an overflow in offset + bytes.
        if (offset > size || bytes > size - offset || bytes == 0)
            continue;
        // A cursor's directory holds its hot spot where an icon's holds
        // planes and bit count; the image's own header gives the bits.
        const uint16_t bitCount = isIcon ? ReadU16(e + 6) : ImageBitCount(data + offset, bytes);
        if (bitCount > 32)
            continue;
        // Passes over 32-bit entries whose size, colour and reserved bytes are all zero. For a
        // cursor the planes field is not consulted, since it holds a hot spot coordinate.
        if (bitCount == 32 && width == 0 && height == 0 && colours == 0 && reserved == 0 && (planes == 1 || !isIcon))
            continue;
        if (!PassesSizeRule(width, height))
            continue;
        SKept entry{offset, bytes, bitCount, 0, 0};
        if (!isIcon) {
            // In a cursor entry these two fields are the hot spot, x and then y, read as signed
            // 16-bit values.
            entry.hotX = static_cast<int16_t>(planes);
            entry.hotY = static_cast<int16_t>(ReadU16(e + 6));
        }
        // A zero byte stands for 256, because 256 does not fit in the byte: 0 x 48 is kept under
        // 256 x 48.
        const std::pair<int32_t, int32_t> key{width ? width : 256, height ? height : 256};
        // One entry survives per size. After a 32 x 32 image of 8 bits, one of 32 bits replaces
        // it; at equal depth the later entry wins.
        const auto it = kept.find(key);
        // The system always takes 32-bit images, so a deeper image wins.
        if (it == kept.end())
            kept.emplace(key, entry);
        else if (bitCount >= it->second.bitCount)
            it->second = entry;
    }

    ImageList images;
    // The map orders the images by width, then height, whatever the order in the file. An image
    // that cannot be decoded is left out without failing the load.
    for (const auto& [key, entry] : kept) {
        auto bitmap = DecodeIconImage(data + entry.offset, entry.bytes);
        if (!bitmap)
            continue;
        // An icon has no hot spot of its own and gets its centre, 16,16 for a 32 x 32 image.
        const int32_t hotX = isIcon ? bitmap->Width() / 2 : entry.hotX;
        const int32_t hotY = isIcon ? bitmap->Height() / 2 : entry.hotY;
        AppendImage(std::move(bitmap), hotX, hotY, entry.bitCount == 32, nullptr, images);
    }
    m_images = std::make_shared<const ImageList>(std::move(images));
    return !m_images->empty();
}

int CIcon2::FindClosestImage(const plat::gdi::Size& size) const
{
    return gdix::FindClosestImage(*m_images, size);
}

void CIcon2::DrawAt(plat::gdi::Graphics& graphics, const plat::gdi::PointF& position, const plat::gdi::Size& size,
                    bool ghosted) const
{
    gdix::DrawIconAt(graphics, *m_images, position, size, ghosted);
}

plat::gdi::RectL CIcon2::GetDrawRect(const plat::gdi::PointF& position, const plat::gdi::Size& size) const
{
    return gdix::GetIconDrawRect(*m_images, position, size);
}

// Returns a handle carrying one count, which the caller must give back through ReleaseHandle. Null
// comes back for a size out of range, an icon without images or a failed drawing, and then nothing
// is cached.
HICON CIcon2::GetScaledImage(int /*variant*/, int width, int height)
{
    if (width <= 0 || height <= 0 || width > iconimage::kMaxSide || height > iconimage::kMaxSide)
        return nullptr;
    // A size rendered before is shared and only its count rises. The variant plays no part, so the
    // cache is searched by size alone.
    for (auto& [handle, entry] : m_rendered)
        if (entry.width == width && entry.height == height) {
            ++entry.useCount;
            return handle;
        }
    const int index = FindClosestImage({width, height});
    if (index < 0)
        return nullptr;
    const auto& source = (*m_images)[size_t(index)].bitmap;
    if (!source || source->Width() <= 0 || source->Height() <= 0)
        return nullptr;
    std::unique_ptr<plat::gdi::Bitmap> rendered;
    // An exact match is copied, which avoids resampling the pixels.
    if (source->Width() == width && source->Height() == height) {
        rendered = std::make_unique<plat::gdi::Bitmap>(*source);
    } else {
        rendered = std::make_unique<plat::gdi::Bitmap>(width, height, plat::gdi::PixelFormat::Argb32);
        if (rendered->GetStatus() != plat::gdi::Status::Ok)
            return nullptr;
        plat::gdi::Graphics g(*rendered);
        g.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
        // Copying writes the source's alpha straight into the new bitmap; nothing is blended with
        // what was there.
        g.SetCompositingMode(plat::gdi::CompositingMode::SourceCopy);
        g.SetInterpolationMode(plat::gdi::InterpolationMode::HighQuality);
        const plat::gdi::RectF dest{0, 0, float(width), float(height)};
        const plat::gdi::RectF from{0, 0, float(source->Width()), float(source->Height())};
        if (g.DrawImage(*source, dest, from) != plat::gdi::Status::Ok)
            return nullptr;
    }
    // Taken before the move below empties the pointer. Moving a unique_ptr does not move the
    // bitmap, so the address stays good as handle and as cache key.
    const HICON handle = rendered.get();
    SRendered entry;
    entry.image = std::move(rendered);
    entry.useCount = 1;
    entry.width = width;
    entry.height = height;
    m_rendered.emplace(handle, std::move(entry));
    return handle;
}

HICON CIcon2::RefreshHandle(HICON handle, int /*variant*/)
{
    // Every variant renders undimmed, so a handle never needs remaking.
    return handle;
}

// An unknown handle is ignored, so only counts of cached bitmaps change.
void CIcon2::AddRefHandle(HICON handle)
{
    const auto it = m_rendered.find(handle);
    if (it != m_rendered.end())
        ++it->second.useCount;
}

// The last release erases the entry and with it the bitmap, so the handle is dead after that. A
// handle no longer in the cache is ignored, which lets holders release after ClearImages.
void CIcon2::ReleaseHandle(HICON handle)
{
    const auto it = m_rendered.find(handle);
    if (it != m_rendered.end() && --it->second.useCount <= 0)
        m_rendered.erase(it);
}

int CIcon2::GetUseCount(HICON handle) const
{
    const auto it = m_rendered.find(handle);
    return it == m_rendered.end() ? 0 : it->second.useCount;
}

void CIcon2::ReleaseAllImages()
{
    for (CIcon2* icon : LiveIcons())
        icon->ClearImages();
    // The icons themselves live on, merely unregistered; the erase in their destructor then finds
    // nothing to do.
    LiveIcons().clear();
}

// ---------------------------------------------------------------------------
// The archived form.

void CIcon2::Serialize(plat::mfc::CArchive& ar)
{
    // The schema matters only when loading; while storing, the current form is written.
    SerializeIcon(ar, ar.IsLoading() ? ar.GetObjectSchema() : 2);
}

void CIcon2::SerializeIcon(plat::mfc::CArchive& ar, uint32_t schema)
{
    if (ar.IsStoring()) {
        StoreIcon(ar);
        return;
    }
    ClearImages();
    // Called outside an object load, the archive knows no schema: the
    // current form.
    if (schema == 2 || schema == 0xFFFFFFFFu)
        LoadCurrent(ar);
    else
        LoadOlder(ar);
}

// Writes the image count, then for each image its byte length, the bytes, both hot spot
// coordinates and one alpha byte. LoadCurrent reads the same order, so the two must change
// together.
void CIcon2::StoreIcon(plat::mfc::CArchive& ar) const
{
    const ImageList& images = *m_images;
    // Every image is encoded before anything is written, so a failure
    // leaves no half record behind.
    std::vector<std::vector<uint8_t>> made(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // Bytes kept from loading are written as they came, so an unchanged image is not encoded
        // again.
        if (i < m_encoded.size() && m_encoded[i])
            continue;
        if (!images[i].bitmap || images[i].bitmap->EncodePng(made[i]) != plat::gdi::Status::Ok)
            ThrowArchive(plat::mfc::CArchiveException::genericException);
    }
    ar << static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const std::vector<uint8_t>& bytes = (i < m_encoded.size() && m_encoded[i]) ? *m_encoded[i] : made[i];
        ar << static_cast<uint32_t>(bytes.size());
        ar.Write(bytes.data(), bytes.size());
        ar << images[i].hotX << images[i].hotY << static_cast<uint8_t>(HasAlpha(i) ? 1 : 0);
    }
}

void CIcon2::LoadCurrent(plat::mfc::CArchive& ar)
{
    uint32_t count = 0;
    ar >> count;
    ImageList images;
    // No room is reserved from the count: each entry must be read first.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        ar >> length;
        // Kept in shared form so that StoreIcon can write the same bytes back.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadArchiveBytes(ar, length));
        int32_t hotX = 0, hotY = 0;
        uint8_t alpha = 0;
        ar >> hotX >> hotY >> alpha;
        auto bitmap = iconimage::DecodeEncoded(bytes->data(), bytes->size());
        // One bad image fails the whole load. The list reaches m_images only after the loop, so
        // the icon shows no images after a throw.
        if (!bitmap)
            ThrowArchive(plat::mfc::CArchiveException::genericException);
        AppendImage(std::move(bitmap), hotX, hotY, alpha != 0, std::move(bytes), images);
    }
    m_images = std::make_shared<const ImageList>(std::move(images));
}

// Reads the older forms, told apart by the first word. The value 0xD0A0 announces a version, a
// count and serialized masked images with their own hot spots; any other value is itself the
// number of byte arrays that follow, each holding one image.
void CIcon2::LoadOlder(plat::mfc::CArchive& ar)
{
    uint16_t word = 0;
    ar >> word;
    ImageList images;
    const auto append = [&](CMaskedImage& masked, bool ownHotSpot) {
        // An image of an unfit size is skipped, whereas one that cannot be converted fails the
        // load.
        if (!PassesSizeRule(masked.GetWidth(), masked.GetHeight()))
            return;
        auto bitmap = masked.CreateIcon(masked.GetWidth(), masked.GetHeight());
        if (!bitmap)
            ThrowArchive(plat::mfc::CArchiveException::genericException);
        const plat::gdi::Point hot =
            ownHotSpot ? masked.GetHotSpot() : plat::gdi::Point{bitmap->Width() / 2, bitmap->Height() / 2};
        // Without encoded bytes the image is turned into PNG at the next store, so older data is
        // saved in the current form.
        AppendImage(std::move(bitmap), hot.X, hot.Y, false, nullptr, images);
    };
    if (word == 0xD0A0) {
        uint16_t version = 0;
        ar >> version;
        if (version != 1)
            ThrowArchive(plat::mfc::CArchiveException::badSchema);
        const uint64_t count = ar.ReadCount();
        for (uint64_t i = 0; i < count; ++i) {
            CMaskedImage masked;
            masked.Serialize(ar);
            append(masked, true);
        }
    } else {
        for (uint32_t i = 0; i < word; ++i) {
            const std::vector<uint8_t> bytes = ReadArchiveByteArray(ar);
            CMaskedImage masked;
            if (!masked.Load(true, bytes.data(), bytes.size()))
                ThrowArchive(plat::mfc::CArchiveException::genericException);
            append(masked, false);
        }
    }
    m_images = std::make_shared<const ImageList>(std::move(images));
}

// ---------------------------------------------------------------------------

CIconHolder::CIconHolder()
{
    LiveHolders().insert(this);
}

// A failed load does not throw; the holder just stays empty.
CIconHolder::CIconHolder(uint16_t resourceId, int variant, const plat::gdi::Size& size, HINSTANCE module)
{
    LiveHolders().insert(this);
    if (resourceId != 0)
        SetIcon(resourceId, true, variant, size, module);
}

CIconHolder::CIconHolder(std::shared_ptr<CIcon2> icon, int variant, const plat::gdi::Size& size)
{
    LiveHolders().insert(this);
    if (icon)
        Set(std::move(icon), variant, size);
}

CIconHolder::CIconHolder(const CIconHolder& other)
{
    // The assignment below releases whatever this holder has, so its icon and handle must start
    // out null.
    LiveHolders().insert(this);
    *this = other;
}

CIconHolder& CIconHolder::operator=(const CIconHolder& other)
{
    // Raised first, so that assigning a holder to itself keeps its handle.
    if (other.m_icon && other.m_handle)
        other.m_icon->AddRefHandle(other.m_handle);
    // The handle belongs to the old icon's cache, so it goes back before m_icon is overwritten.
    if (m_icon && m_handle)
        m_icon->ReleaseHandle(m_handle);
    m_icon = other.m_icon;
    m_handle = other.m_handle;
    m_variant = other.m_variant;
    return *this;
}

CIconHolder::~CIconHolder()
{
    Release();
    LiveHolders().erase(this);
}

// An id of 0 empties the holder. When loading fails the former icon stays, whereas a loaded icon
// that yields no handle for the size empties the holder through Set.
void CIconHolder::SetIcon(uint16_t resourceId, bool isIcon, int variant, const plat::gdi::Size& size,
                          HINSTANCE module)
{
    if (resourceId == 0) {
        Release();
        return;
    }
    auto& table = IconTable();
    std::shared_ptr<CIcon2> icon;
    const auto it = table.find(resourceId);
    // Gives null if the last owner has gone; the icon is then loaded anew and takes over the table
    // entry.
    if (it != table.end())
        icon = it->second.lock();
    if (!icon) {
        auto loaded = std::make_shared<CIcon2>();
        if (!loaded->Load(resourceId, module, isIcon))
            return;
        table[resourceId] = loaded;
        icon = std::move(loaded);
    }
    Set(std::move(icon), variant, size);
}

void CIconHolder::Set(std::shared_ptr<CIcon2> icon, int variant, const plat::gdi::Size& size)
{
    // The new handle is taken before the old one is released. Setting the same icon and size again
    // moves the count from 1 to 2 and back, so the bitmap is not destroyed and drawn anew.
    const HICON handle = icon ? icon->GetScaledImage(variant, size.Width, size.Height) : nullptr;
    if (!handle) {
        Release();
        return;
    }
    if (m_icon && m_handle)
        m_icon->ReleaseHandle(m_handle);
    m_icon = std::move(icon);
    m_handle = handle;
    m_variant = variant;
}

void CIconHolder::Release()
{
    // The handle goes back while m_icon is still held, because the reset below may destroy the
    // icon and its cache.
    if (m_icon && m_handle)
        m_icon->ReleaseHandle(m_handle);
    m_icon.reset();
    m_handle = nullptr;
    m_variant = 0;
}

HICON CIconHolder::Refresh()
{
    if (m_icon) {
        const HICON now = m_icon->RefreshHandle(m_handle, m_variant);
        if (now != m_handle)
            m_handle = now;
    }
    return m_handle;
}

// Leaves the holders empty and unregistered. Release does not touch the set, so walking it here is
// not disturbed.
void CIconHolder::ReleaseAll()
{
    for (CIconHolder* holder : LiveHolders())
        holder->Release();
    LiveHolders().clear();
}

} // namespace mfcx
