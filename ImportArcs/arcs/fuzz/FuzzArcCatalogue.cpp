// Fuzz entry point of the ARCS catalogue readers. The input is the three
// catalogue files of a CD: a 2-byte length of "CHART.PTR" and a 3-byte
// length of "CHART.CAT" (little-endian, cut to what the input holds), then
// the two files' bytes, the rest being "PLAN.CAT". They are written into a
// private folder as a CD's "CHARTCAT/"; the catalogue is walked with the
// iterator, and every chart the pointer records name is read as one entry
// with each of its panels and vertices. Every failure must be one the
// readers report.
#include "arcs/ArcCat.h"
#include "arcs/ArcCatIterator.h"

#include <FuzzTempFolder.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <ras/HcrfFields.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& FuzzArcCatalogueFolder()
{
    static const qvfuzz::CTempFolder folder("qv_fuzz_arc_catalogue");
    static const bool made = std::filesystem::create_directories(folder.Path() / "CHARTCAT");
    (void)made;
    return folder.Path();
}

void FuzzArcCatalogueWrite(const char* name, const uint8_t* data, size_t size)
{
    std::ofstream(FuzzArcCatalogueFolder() / "CHARTCAT" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FuzzArcCatalogueEntry(ras::CArcCat& cat, const std::wstring& folder, const std::wstring& name)
{
    if (cat.Read(folder, name, 110) != 0)
        return;
    const int panels = static_cast<int>(std::min<size_t>(cat.m_panelOffsets.size(), 16));
    for (int n = 0; n <= panels; ++n) {
        (void)cat.GetCountry(n);
        (void)cat.GetTitle(n);
        (void)cat.GetDepthUnits(n);
        (void)cat.GetScale(n);
        const int count = std::min(cat.GetVertexCount(n), 64);
        pvc::CGeoPoint point;
        for (int i = 0; i < count; ++i)
            (void)cat.GetVertex(n, i, point);
    }
}

} // namespace

extern "C" int QvFuzzArcCatalogue(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t rest = size - 5;
    const size_t pointerSize = std::min<size_t>(rest, data[0] | size_t {data[1]} << 8);
    const size_t catalogueSize =
        std::min<size_t>(rest - pointerSize, data[2] | size_t {data[3]} << 8 | size_t {data[4]} << 16);
    const uint8_t* pointers = data + 5;
    FuzzArcCatalogueWrite("CHART.PTR", pointers, pointerSize);
    FuzzArcCatalogueWrite("CHART.CAT", pointers + pointerSize, catalogueSize);
    FuzzArcCatalogueWrite("PLAN.CAT", pointers + pointerSize + catalogueSize, rest - pointerSize - catalogueSize);

    const std::wstring root = plat::text::FromUtf8(FuzzArcCatalogueFolder().native()) + L"/";
    try {
        CArcCatIterator it(root);
        (void)it.GetCount();
        for (int n = 0; n < 64 && it.Next(); ++n) {
            (void)it.GetChartName();
            (void)it.GetCountry();
            (void)it.GetIssueDate();
            (void)it.GetLatestCorrectionDate();
            (void)it.GetEditionDate();
            (void)it.GetNumberText();
            (void)it.GetTitle();
            (void)it.GetLatestNotice();
            (void)it.GetCDName();
            (void)it.GetScale();
            (void)it.GetTPNotices();
        }
    } catch (const plat::mfc::CFileException&) {
    } catch (const env::CExceptionBase&) {
    }

    ras::CArcCat cat;
    const std::wstring folder = root + L"CHARTCAT/";
    for (size_t at = 0; at + 18 <= pointerSize && at < 16 * 18; at += 18)
        FuzzArcCatalogueEntry(cat, folder, hcrf::ReadTextField(reinterpret_cast<const char*>(pointers + at), 8));
    return 0;
}

#ifdef QV_FUZZ_ARC_CATALOGUE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzArcCatalogue(data, size);
}
#endif
