/*
 * Tests icons from loading to archiving. Icon files built in memory go into a CIconResources,
 * CIcon2 reads them and renders scaled handles, and CIconHolder objects share those handles by a
 * use count. The archive tests write with Store, read with Load or ReadSymbol and compare bytes or
 * the cause of the exception; records in the older forms are put together byte by byte.
 * CMaskedImage is tried on the same kind of DIB data, and the last test replays symbol records and
 * their mutants through the fuzz entry point.
 */
#include "IconFixtures.h"

#include <mfcx/Icon.h>
#include <mfcx/MaskedImage.h>

#include <plat/Archive.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace mfcx_test;
using plat::gdi::ARGB;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// The middle lies inside the disc of the test images, so its colour tells which source image a
// rendering came from.
ARGB CentrePixel(const plat::gdi::Bitmap& b)
{
    ARGB c = 0;
    b.GetPixel(b.Width() / 2, b.Height() / 2, c);
    return c;
}

// A failed encoding is reported by the EXPECT, yet the bytes are still returned, so the calling
// test goes on with whatever is there.
std::vector<uint8_t> PngOf(int size, uint32_t colour)
{
    plat::gdi::Bitmap b(size, size, plat::gdi::PixelFormat::Argb32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.SetPixel(x, y, colour);
    std::vector<uint8_t> png;
    EXPECT_EQ(b.EncodePng(png), plat::gdi::Status::Ok);
    return png;
}

// The resources of these tests: an icon of a red 16 and a blue 32 image
// with a 256 x 256 compressed entry, and a cursor.
class IconResourceTest : public ::testing::Test {
protected:
    // The last number is never added to the resources and serves for loads that have to fail.
    static constexpr uint16_t kIcon = 23398, kCursor = 23399, kMissing = 23400;
    void SetUp() override
    {
        // The entries are out of order on purpose of the checks below: 32 before 16, with the 256
        // one, written as 0, in between. Images found in the order 16, 32 were therefore sorted by
        // the loader.
        m_resources.Add(kIcon, true,
                        MakeIconFile(1, {{32, 32, 1, 32, MakeDiscImage(32, kBlue)},
                                         {0, 0, 1, 32, PngOf(256, kGreen)},
                                         {16, 16, 1, 32, MakeDiscImage(16, kRed)},
                                         // A shallower image of a size already taken is not kept.
                                         {16, 16, 1, 4, MakeDib(16, 16, 4, [](int, int) { return 1u; },
                                                                [](int, int) { return false; })}}));
        // For a cursor the two middle numbers are the hot spot, here 3 and 5, where the icon
        // entries have planes and bits.
        m_resources.Add(kCursor, false, MakeIconFile(2, {{32, 32, 3, 5, MakeDiscImage(32, kGreen)}}));
    }
    mfcx::CIconResources m_resources;
};

} // namespace

TEST_F(IconResourceTest, LoadKeepsOneImagePerSizeInOrderAndSkipsTheCompressedEntry)
{
    mfcx::CIcon2 icon;
    ASSERT_TRUE(icon.Load(kIcon, &m_resources, true));
    const auto images = icon.GetImages();
    // Two of the four entries remain: the compressed one is skipped, and the 4-bit one loses to
    // the 32-bit image of the same size.
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ((*images)[0].bitmap->Width(), 16);
    EXPECT_EQ(CentrePixel(*(*images)[0].bitmap), kRed);
    EXPECT_EQ((*images)[1].bitmap->Width(), 32);
    // Icon entries carry no hot spot, so it is put in the middle: 8 for the 16 image and 16 for
    // the 32 one.
    EXPECT_EQ((*images)[0].hotX, 8);
    EXPECT_EQ((*images)[1].hotY, 16);
    EXPECT_TRUE(icon.HasAlpha(0));

    mfcx::CIcon2 cursor;
    ASSERT_TRUE(cursor.Load(kCursor, &m_resources, false));
    EXPECT_EQ((*cursor.GetImages())[0].hotX, 3);
    EXPECT_EQ((*cursor.GetImages())[0].hotY, 5);
    EXPECT_FALSE(cursor.Load(kCursor, &m_resources, true)) << "a cursor is no icon";
    // The object held one image from the load before, so a failed load empties it instead of
    // leaving the old content.
    EXPECT_EQ(cursor.GetImageCount(), 0u);
    EXPECT_FALSE(cursor.Load(kMissing, &m_resources, true));
    EXPECT_EQ(cursor.GetImageCount(), 0u);
}

TEST_F(IconResourceTest, ScaledImagesComeFromTheClosestWidth)
{
    mfcx::CIcon2 icon;
    ASSERT_TRUE(icon.Load(kIcon, &m_resources, true));
    // Size 24 is equally far from 16 and 32 and takes the smaller one. Size 20 is 4 away from 16
    // and 12 from 32, and 48 has nothing larger to shrink, so the 32 image is enlarged.
    struct {
        int size;
        int closest;
        ARGB centre;
    } const cases[] = {{20, 0, kRed}, {24, 0, kRed}, {16, 0, kRed}, {32, 1, kBlue}, {48, 1, kBlue}};
    for (const auto& c : cases) {
        EXPECT_EQ(icon.FindClosestImage({c.size, c.size}), c.closest) << c.size;
        const mfcx::HICON h = icon.GetScaledImage(0, c.size, c.size);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Width(), c.size);
        EXPECT_EQ(h->Height(), c.size);
        EXPECT_EQ(CentrePixel(*h), c.centre) << c.size;
    }
    // A width of zero, like an icon without images, gives a null handle and no exception.
    EXPECT_EQ(icon.GetScaledImage(0, 0, 16), nullptr);
    mfcx::CIcon2 empty;
    EXPECT_EQ(empty.GetScaledImage(0, 16, 16), nullptr);
}

TEST_F(IconResourceTest, HoldersShareOneIconAndOneHandle)
{
    // A weak pointer watches the icon without keeping it alive, so the end of the test can tell
    // whether anything else still holds it.
    std::weak_ptr<mfcx::CIcon2> seen;
    {
        mfcx::CIconHolder a(kIcon, 0, {32, 32}, &m_resources);
        mfcx::CIconHolder b(kIcon, 0, {32, 32}, &m_resources);
        ASSERT_NE(a.GetHandle(), nullptr);
        // Two holders built from the same number get the very same icon and, at the same size, the
        // same rendered handle; the use count is kept per handle.
        EXPECT_EQ(a.GetIcon(), b.GetIcon());
        EXPECT_EQ(a.GetHandle(), b.GetHandle());
        const auto icon = a.GetIcon();
        seen = icon;
        EXPECT_EQ(icon->GetUseCount(a.GetHandle()), 2);

        // Assigning a holder to itself must not count down the shared handle or add a second use.
        a = a;
        EXPECT_EQ(icon->GetUseCount(b.GetHandle()), 2) << "assigned to itself";
        mfcx::CIconHolder c(b);
        EXPECT_EQ(icon->GetUseCount(b.GetHandle()), 3);
        // The copy brought the count to 3. Releasing it gives 2, and releasing the first holder
        // leaves the 1 checked below.
        c.Release();

        a.Release();
        EXPECT_EQ(icon->GetUseCount(b.GetHandle()), 1);
        const mfcx::HICON kept = b.GetHandle();
        b.SetIcon(kMissing, true, 0, {32, 32}, &m_resources);
        EXPECT_EQ(b.GetHandle(), kept) << "a failed load leaves the holder as it was";
        EXPECT_EQ(b.Refresh(), kept);
        b.Release();
        EXPECT_EQ(icon->GetRenderedCount(), 0u) << "destroyed after both released";
    }
    // The holders and the local pointer ended with the block. An expired pointer shows that the
    // sharing of icons does not itself keep them alive.
    EXPECT_TRUE(seen.expired());
}

TEST_F(IconResourceTest, ReleaseAllEmptiesHoldersAndIcons)
{
    mfcx::CIconHolder a(kIcon, 0, {16, 16}, &m_resources);
    // This pointer keeps the icon alive through both releases, so the test can see that it is
    // emptied and not merely let go.
    const auto icon = a.GetIcon();
    ASSERT_TRUE(icon);
    mfcx::CIconHolder::ReleaseAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(icon->GetRenderedCount(), 0u);
    // Releasing the holders drops the rendered handles; the source images go only with this second
    // call.
    mfcx::CIcon2::ReleaseImageCache();
    EXPECT_EQ(icon->GetImageCount(), 0u);
}

// ---------------------------------------------------------------------------
// Archives.

namespace {

std::vector<uint8_t> Store(const std::function<void(plat::mfc::CArchive&)>& write)
{
    plat::mfc::CMemoryArchiveStream s;
    plat::mfc::CArchive ar(s, plat::mfc::CArchive::store);
    write(ar);
    // Closing comes before the bytes are taken, so that whatever the archive still buffers has
    // reached the stream.
    ar.Close();
    return s.Bytes();
}

void Load(const std::vector<uint8_t>& bytes, const std::function<void(plat::mfc::CArchive&)>& read)
{
    plat::mfc::CMemoryArchiveStream s(bytes);
    plat::mfc::CArchive ar(s, plat::mfc::CArchive::load);
    read(ar);
}

// The archive makes the object and the caller owns it. On success it passes to the returned
// pointer; on failure everything the archive had made is deleted and the exception goes on, so
// that ArchiveCause can still read it.
std::unique_ptr<mfcx::CSymbol> ReadSymbol(const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<mfcx::CSymbol> symbol;
    Load(bytes, [&](plat::mfc::CArchive& ar) {
        mfcx::CSymbol* s = nullptr;
        try {
            ar >> s;
        } catch (...) {
            // What the archive made before it failed is the caller's.
            for (plat::mfc::CObject* o : ar.LoadedObjects())
                delete o;
            throw;
        }
        symbol.reset(s);
    });
    return symbol;
}

// Gives -1 when nothing was thrown. Exceptions of other types pass through and fail the test, so
// an allocation failure cannot be taken for an archive error.
int ArchiveCause(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::mfc::CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// Every third diagonal is a white of alpha 0x40, so round trips carry partial transparency as
// well. At size 16 the middle (8, 8) has the colour, at 24 the middle (12, 12) has the pale white.
std::shared_ptr<const plat::gdi::Bitmap> Solid(int size, uint32_t colour)
{
    auto b = std::make_shared<plat::gdi::Bitmap>(size, size, plat::gdi::PixelFormat::Argb32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b->SetPixel(x, y, (x + y) % 3 ? colour : 0x40FFFFFFu);
    return b;
}

// All six hot spot numbers differ, so a swapped coordinate or image shows up in a comparison.
mfcx::CIcon2::ImageList ThreeImages()
{
    return {{Solid(16, kRed), 1, 2}, {Solid(24, kGreen), 3, 4}, {Solid(32, kBlue), 5, 6}};
}

// The class tag of a new class in the archive: 0xFFFF, schema, name.
std::vector<uint8_t> ClassTag(uint16_t schema, const char* name)
{
    std::vector<uint8_t> v;
    PutU16(v, 0xFFFF);
    PutU16(v, schema);
    PutU16(v, uint16_t(std::strlen(name)));
    // The name goes in as narrow characters without a closing zero; the length before it marks its
    // end.
    v.insert(v.end(), name, name + std::strlen(name));
    return v;
}

// The archive itself writes the string, so the length prefix has the form its reader expects.
std::vector<uint8_t> WideName(const std::wstring& name)
{
    return Store([&](plat::mfc::CArchive& ar) { ar.WriteString(name); });
}

// The record is a 16-bit length, the DIB bytes, a version, a 16-bit zero and two 32-bit hot spot
// values. The length field limits what fits: the 32 x 32 disc image takes 40 + 4096 + 128 = 4264
// bytes.
std::vector<uint8_t> MaskedImageRecord(const std::vector<uint8_t>& dib, uint16_t version, int32_t hx, int32_t hy)
{
    std::vector<uint8_t> v;
    PutU16(v, uint16_t(dib.size()));
    v.insert(v.end(), dib.begin(), dib.end());
    PutU16(v, version);
    PutU16(v, 0);
    PutU32(v, uint32_t(hx));
    PutU32(v, uint32_t(hy));
    return v;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Opaque pixels use the indices 1 to 3 only, and the two top rows and two left columns are masked.
// The masked image tests build on index 0 being free.
std::vector<uint8_t> Dib4(int size)
{
    return MakeDib(size, size, 4, [](int x, int) { return uint32_t(1 + x % 3); },
                   [](int x, int y) { return x < 2 || y < 2; });
}

} // namespace

TEST(IconArchive, SchemaTwoReadsBackByteForByte)
{
    mfcx::CIcon2 icon;
    icon.SetImages(ThreeImages(), {true, false, true});
    const auto first = Store([&](plat::mfc::CArchive& ar) { icon.Serialize(ar); });
    // Count, then per entry length, PNG bytes, hot spot and alpha byte.
    ASSERT_GE(first.size(), 4u + 8u);
    EXPECT_EQ(first[0], 3u);
    // The 4-byte count and the 4-byte length put the first PNG at offset 8. Its signature starts
    // with one byte before the letters, so the P stands at 9.
    EXPECT_EQ(first[4 + 4 + 1], 'P');

    mfcx::CIcon2 back;
    Load(first, [&](plat::mfc::CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetImageCount(), 3u);
    EXPECT_EQ((*back.GetImages())[2].hotX, 5);
    EXPECT_EQ((*back.GetImages())[2].hotY, 6);
    EXPECT_TRUE(back.HasAlpha(0));
    EXPECT_FALSE(back.HasAlpha(1));
    EXPECT_EQ(CentrePixel(*(*back.GetImages())[1].bitmap), CentrePixel(*(*icon.GetImages())[1].bitmap));
    // Storing what was read gives the same bytes, so neither the PNG encoding nor the flags drift
    // from one save to the next.
    EXPECT_EQ(Store([&](plat::mfc::CArchive& ar) { back.Serialize(ar); }), first);
}

TEST(IconArchive, SymbolIsTheIconThenItsWideName)
{
    mfcx::CSymbol symbol;
    // The list of alpha flags may be empty, or shorter than the images as in the replay test at
    // the end.
    symbol.SetImages(ThreeImages(), {});
    symbol.SetName(L"Wreck \u00e9");
    const auto bytes = Store([&](plat::mfc::CArchive& ar) { ar << static_cast<const plat::mfc::CObject*>(&symbol); });
    const auto tag = ClassTag(2, "CSymbol");
    ASSERT_GT(bytes.size(), tag.size());
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(), bytes.begin()));
    const auto name = WideName(L"Wreck \u00e9");
    // Comparing backwards from both ends shows that the name is the last thing in the record,
    // without knowing how long the images before it are.
    EXPECT_TRUE(std::equal(name.rbegin(), name.rend(), bytes.rbegin()));
    EXPECT_NE(PLAT_RUNTIME_CLASS(mfcx::CSymbol), nullptr);

    const auto back = ReadSymbol(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), L"Wreck \u00e9");
    EXPECT_EQ(back->GetImageCount(), 3u);
    EXPECT_EQ(Store([&](plat::mfc::CArchive& ar) { ar << static_cast<const plat::mfc::CObject*>(back.get()); }),
              bytes);
}

TEST(IconArchive, OlderFormsReadIntoImages)
{
    // 0xD0A0, version 1, an array of masked images with their own hot spots;
    // a 32 x 16 image fails the size rule and is left out.
    std::vector<uint8_t> arrayForm = ClassTag(1, "CSymbol");
    PutU16(arrayForm, 0xD0A0);
    PutU16(arrayForm, 1);
    // The count covers all three records, including the one left out later. Its bytes must still
    // be read through, or the name behind it would be looked for in the wrong place.
    PutU16(arrayForm, 3);
    arrayForm = Concat({arrayForm, MaskedImageRecord(Dib4(16), 0, 3, 4),
                        MaskedImageRecord(MakeDiscImage(32, kBlue), 0, 7, 9),
                        MaskedImageRecord(MakeDib(32, 16, 24, [](int, int) { return 0x123456u; },
                                                  [](int, int) { return false; }),
                                          0, 0, 0),
                        WideName(L"old")});
    auto symbol = ReadSymbol(arrayForm);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->GetName(), L"old");
    ASSERT_EQ(symbol->GetImageCount(), 2u);
    EXPECT_EQ((*symbol->GetImages())[0].hotX, 3);
    EXPECT_EQ((*symbol->GetImages())[0].hotY, 4);
    EXPECT_EQ((*symbol->GetImages())[1].hotX, 7);
    EXPECT_EQ(CentrePixel(*(*symbol->GetImages())[1].bitmap), kBlue);
    ARGB corner = 1;
    (*symbol->GetImages())[0].bitmap->GetPixel(0, 0, corner);
    EXPECT_EQ(corner >> 24, 0u) << "masked pixels are transparent";

    // The plain list of byte arrays: hot spots in the middle of the bitmap.
    std::vector<uint8_t> listForm = ClassTag(1, "CSymbol");
    // Both older forms have schema 1, so the word after the class tag tells them apart: 0xD0A0
    // opens the array form, while here it is simply the number of images.
    PutU16(listForm, 2);
    for (int size : {16, 24}) {
        const auto dib = MakeDiscImage(size, kRed);
        PutU16(listForm, uint16_t(dib.size()));
        listForm.insert(listForm.end(), dib.begin(), dib.end());
    }
    listForm = Concat({listForm, WideName(L"list")});
    symbol = ReadSymbol(listForm);
    ASSERT_TRUE(symbol);
    ASSERT_EQ(symbol->GetImageCount(), 2u);
    // There is no hot spot in this form, so the 24 image gets 24 / 2 = 12.
    EXPECT_EQ((*symbol->GetImages())[1].hotX, 12);
    EXPECT_EQ((*symbol->GetImages())[1].hotY, 12);
    EXPECT_EQ(symbol->GetName(), L"list");
}

TEST(IconArchive, BadSchemasAndShortEntriesRaiseTheArchiveError)
{
    using E = plat::mfc::CArchiveException;
    std::vector<uint8_t> version2 = ClassTag(1, "CSymbol");
    PutU16(version2, 0xD0A0);
    // The marker is right but the version after it is not 1, which has to be refused as a bad
    // schema even though the array is empty.
    PutU16(version2, 2);
    PutU16(version2, 0);
    EXPECT_EQ(ArchiveCause([&] { ReadSymbol(version2); }), E::badSchema);

    std::vector<uint8_t> maskedVersion1 = ClassTag(1, "CSymbol");
    PutU16(maskedVersion1, 0xD0A0);
    PutU16(maskedVersion1, 1);
    PutU16(maskedVersion1, 1);
    // Here the outer version is accepted and the one inside the masked image record is wrong; the
    // cause is the same.
    maskedVersion1 = Concat({maskedVersion1, MaskedImageRecord(Dib4(16), 1, 0, 0)});
    EXPECT_EQ(ArchiveCause([&] { ReadSymbol(maskedVersion1); }), E::badSchema);

    mfcx::CIcon2 icon;
    icon.SetImages(ThreeImages(), {});
    auto bytes = Store([&](plat::mfc::CArchive& ar) { icon.Serialize(ar); });
    // An entry ends in 9 bytes, two 32-bit hot spot values and the alpha byte. Cutting 9 and
    // keeping 4 leaves the first coordinate whole and the second missing.
    bytes.resize(bytes.size() - 9 + 4); // the last entry keeps half its hot spot
    EXPECT_EQ(ArchiveCause([&] { Load(bytes, [](plat::mfc::CArchive& ar) { mfcx::CIcon2().Serialize(ar); }); }),
              E::endOfFile);
}

TEST(IconArchive, DamagedRecordsRaiseTheArchiveErrorNeverAHugeAllocation)
{
    mfcx::CIcon2 icon;
    icon.SetImages(ThreeImages(), {});
    const auto good = Store([&](plat::mfc::CArchive& ar) { icon.Serialize(ar); });
    // Bytes 0 to 3 are the image count, 4 to 7 the length of the first image, and 9 is the P of
    // its PNG signature. Each row damages a fresh copy, and any archive cause is accepted.
    struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } const cases[] = {
        {"huge image count", [](auto& b) { b[0] = b[1] = b[2] = b[3] = 0xFF; }},
        {"huge byte length", [](auto& b) { b[4] = b[5] = b[6] = 0xFF; b[7] = 0x7F; }},
        {"not an image", [](auto& b) { b[9] = 'X'; }},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        EXPECT_NE(ArchiveCause([&] { Load(bytes, [](plat::mfc::CArchive& ar) { mfcx::CIcon2().Serialize(ar); }); }),
                  -1)
            << c.what;
    }

    // Masked images whose header lies about the data.
    auto header = Dib4(16);
    // The offsets are those of the bitmap header: its own size at 0, width at 4, height at 8, bit
    // count at 14 and colour count at 32. Each value is wrong for the 16 x 16 image behind it.
    struct {
        const char* what;
        size_t at;
        uint32_t value;
    } const fields[] = {{"header size beyond the data", 0, 0x10000}, {"width", 4, 0x7FFFFFFF},
                        {"height", 8, 0x7FFFFFFF},                   {"colour count", 32, 100000},
                        {"bit count", 14, 7}};
    for (const auto& f : fields) {
        auto dib = header;
        dib[f.at] = uint8_t(f.value);
        dib[f.at + 1] = uint8_t(f.value >> 8);
        // The bit count has only 16 bits. Writing four bytes there would damage the next field
        // too, and the refusal could no longer be put down to the bit count.
        if (f.at != 14) {
            dib[f.at + 2] = uint8_t(f.value >> 16);
            dib[f.at + 3] = uint8_t(f.value >> 24);
        }
        mfcx::CMaskedImage m;
        // Called directly, the loader reports bad data by its return value; read through an
        // archive, the same data raises the generic cause and not a bad schema.
        EXPECT_FALSE(m.Load(true, dib.data(), dib.size())) << f.what;
        std::vector<uint8_t> record = ClassTag(1, "CSymbol");
        PutU16(record, 0xD0A0);
        PutU16(record, 1);
        PutU16(record, 1);
        record = Concat({record, MaskedImageRecord(dib, 0, 0, 0)});
        EXPECT_EQ(ArchiveCause([&] { ReadSymbol(record); }), plat::mfc::CArchiveException::genericException)
            << f.what;
    }
}

// ---------------------------------------------------------------------------
// Masked images.

TEST(MaskedImage, TransparentColourIsTheLowestIndexNoOpaquePixelUses)
{
    // Opaque pixels use 1, 2 and 3: index 0 is free.
    auto dib = Dib4(16);
    mfcx::CMaskedImage m;
    ASSERT_TRUE(m.Load(true, dib.data(), dib.size()));
    EXPECT_EQ(m.GetTransparentIndex(), 0);
    EXPECT_EQ(m.GetWidth(), 16);
    EXPECT_EQ(m.GetHeight(), 16);
    // Loaded as an icon, the data has no hot spot of its own, so it lies in the middle of the 16 x
    // 16 image.
    EXPECT_EQ(m.GetHotSpot(), (plat::gdi::Point{8, 8}));

    // Opaque pixels use 0 to 4: index 5 is reserved and its colour black.
    dib = MakeDib(16, 16, 4, [](int x, int) { return uint32_t(x % 5); }, [](int x, int) { return x >= 10; });
    // The same object is loaded again, so the new index also shows that nothing of the first image
    // is left.
    ASSERT_TRUE(m.Load(true, dib.data(), dib.size()));
    EXPECT_EQ(m.GetTransparentIndex(), 5);
    // The colour table follows the 40-byte header with 16 entries of 4 bytes, so the pixels start
    // at 104.
    const size_t table = 40, bits = table + 16 * 4;
    EXPECT_EQ(m.GetData()[table + 5 * 4], 0);
    EXPECT_EQ(m.GetData()[table + 5 * 4 + 1], 0);
    // A row is 8 bytes long, so the low half of byte 7 is x = 15. That pixel is masked and held 15
    // % 5 = 0 before.
    EXPECT_EQ(m.GetData()[bits + 7] & 0x0F, 5) << "a transparent pixel takes the index";
}

TEST(MaskedImage, AllSixteenColoursUsedKeepsIndexZeroAndThePixels)
{
    const auto dib =
        MakeDib(16, 16, 4, [](int x, int) { return uint32_t(x); }, [](int, int y) { return y >= 8; });
    mfcx::CMaskedImage m;
    ASSERT_TRUE(m.Load(true, dib.data(), dib.size()));
    // The eight opaque rows use all sixteen indices, so none is free to reserve. Index 0 is then
    // only a fallback, and the data must not be rewritten for it, masked pixels included.
    EXPECT_EQ(m.GetTransparentIndex(), 0);
    EXPECT_EQ(m.GetData(), dib);
    const auto stored = Store([&](plat::mfc::CArchive& ar) { m.Serialize(ar); });
    mfcx::CMaskedImage back;
    Load(stored, [&](plat::mfc::CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetData(), dib);
}

TEST(MaskedImage, ThirtyTwoBitImageIsUntouchedAndStoreLoadKeepsPixelsAndHotSpot)
{
    const auto dib = MakeDiscImage(32, kGreen);
    mfcx::CMaskedImage m;
    ASSERT_TRUE(m.Load(true, dib.data(), dib.size()));
    // At 32 bits there is no colour index to reserve, so the bytes stay exactly as given.
    EXPECT_EQ(m.GetData(), dib);
    EXPECT_EQ(m.GetBitCount(), 32);

    for (const auto& image : {dib, Dib4(16)}) {
        // A cursor's bytes start with its hot spot.
        std::vector<uint8_t> cursor;
        PutU16(cursor, 11);
        PutU16(cursor, 13);
        cursor.insert(cursor.end(), image.begin(), image.end());
        // Loading as a cursor takes the two leading 16-bit values off as the hot spot, and the DIB
        // begins after them.
        ASSERT_TRUE(m.Load(false, cursor.data(), cursor.size()));
        EXPECT_EQ(m.GetHotSpot(), (plat::gdi::Point{11, 13}));
        const auto stored = Store([&](plat::mfc::CArchive& ar) { m.Serialize(ar); });
        mfcx::CMaskedImage back;
        Load(stored, [&](plat::mfc::CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.GetData(), m.GetData());
        EXPECT_EQ(back.GetHotSpot(), m.GetHotSpot());
        // The stored form of the reloaded image has to match as well, because the data may have
        // been changed on the first load and a second pass must not change it again.
        EXPECT_EQ(Store([&](plat::mfc::CArchive& ar) { back.Serialize(ar); }), stored);
        const auto a = m.CreateIcon(m.GetWidth(), m.GetHeight());
        const auto b = back.CreateIcon(back.GetWidth(), back.GetHeight());
        ASSERT_TRUE(a && b);
        // Rows are compared one at a time over width times 4 bytes, so any padding between rows
        // does not count.
        for (int y = 0; y < a->Height(); ++y)
            EXPECT_EQ(std::memcmp(a->Row(y), b->Row(y), size_t(a->Width()) * 4), 0);
    }
}

// ---------------------------------------------------------------------------
// Pictures to look at: the test icon at the usual sizes.

TEST_F(IconResourceTest, RendersAtTheUsualSizes)
{
    // The environment variable chooses where the pictures are kept; without it they go to the
    // test's temporary folder.
    const char* env = std::getenv("QV_PICTURE_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(env ? env : ::testing::TempDir()) / "mfcx-icons";
    std::filesystem::create_directories(dir);
    mfcx::CIconHolder holder;
    for (int size : {16, 20, 24, 32, 48}) {
        // One holder serves all sizes, so every round also replaces the handle it held before.
        holder.SetIcon(kIcon, true, 0, {size, size}, &m_resources);
        ASSERT_NE(holder.GetHandle(), nullptr);
        EXPECT_EQ(holder.GetHandle()->Width(), size);
        const auto path = dir / ("icon-" + std::to_string(size) + ".png");
        EXPECT_EQ(holder.GetHandle()->SavePng(path.string()), plat::gdi::Status::Ok);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

// ---------------------------------------------------------------------------
// The symbol reader replayed over the round-trip fixtures and their mutants.

#include <FuzzReplay.h>

// The entry point has C linkage, and this declaration has to match its definition, since the
// linker does not compare the parameters.
extern "C" int QvFuzzSymbolArchive(const uint8_t* data, size_t size);

TEST(SymbolArchiveFuzz, FixturesAndMutantsReadWithoutFault)
{
    mfcx::CSymbol symbol;
    symbol.SetImages(ThreeImages(), {true});
    symbol.SetName(L"Buoy");
    std::vector<uint8_t> arrayForm = ClassTag(1, "CSymbol");
    PutU16(arrayForm, 0xD0A0);
    PutU16(arrayForm, 1);
    PutU16(arrayForm, 2);
    arrayForm = Concat({arrayForm, MaskedImageRecord(Dib4(16), 0, 3, 4),
                        MaskedImageRecord(MakeDib(8, 8, 1, [](int x, int y) { return uint32_t((x ^ y) & 1); },
                                                  [](int x, int) { return x == 0; }),
                                          0, 1, 1),
                        WideName(L"old")});
    std::vector<uint8_t> listForm = ClassTag(1, "CSymbol");
    PutU16(listForm, 1);
    // The sums of x and y reach at most 30, well inside the 256 colours. With its table the image
    // takes 40 + 1024 + 256 + 64 = 1384 bytes, which fits the 16-bit length written below.
    const auto dib = MakeDib(16, 16, 8, [](int x, int y) { return uint32_t(x + y); }, [](int, int y) { return y > 12; });
    PutU16(listForm, uint16_t(dib.size()));
    listForm = Concat({listForm, dib, WideName(L"list")});
    // One seed for each form the reader accepts: the present one, the array form and the plain
    // list.
    const std::vector<std::vector<uint8_t>> seeds = {
        Store([&](plat::mfc::CArchive& ar) { ar << static_cast<const plat::mfc::CObject*>(&symbol); }), arrayForm,
        listForm};

    // Kept for the fuzzing engine as well (scripts/fuzz).
    const auto folder = std::filesystem::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzSymbolArchive";
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("seed-" + std::to_string(i) + ".bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
    }
    // The seeds must read in full before the replay; mutants of a record that is refused at once
    // would hardly get past its start.
    for (const auto& seed : seeds)
        ASSERT_TRUE(ReadSymbol(seed)) << "every seed reads";
    // Each seed counts once as it stands and once for each of its 800 mutants, so three seeds make
    // 3 * 801 = 2403 runs.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzSymbolArchive, seeds, 800), seeds.size() * 801u);
}
