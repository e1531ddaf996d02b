// The update service's chart zips, built into a transmittal, install as the
// exchange set they stand for: the base and its three updates bring the
// approach cell to edition 31 update 3 (GDAL reads SOUNDG 56 and WRECKS 111
// from the same files), and the harbour cell arrives at 8/0.
#include "InstallerTestSupport.h"

#include <nydrac/Charts.h>
#include <plat/Text.h>
#include <qvx/Zipper.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

void ZipOneFile(const fs::path& file, const fs::path& zip)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    CZipper zipper;
    zipper.AddNamedBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), file.filename().wstring());
    std::vector<uint8_t> out;
    zipper.WriteToMemory(out);
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                               static_cast<std::streamsize>(out.size()));
}

TEST(TransmittalInstall, DownloadedChartZipsInstallAsTheirExchangeSet)
{
    // The recording builder writes what the merged records hold: edition,
    // update and the features by class.
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc("qv_transmittal_install");
    const fs::path working = senc.temp.path / "Working";
    fs::create_directories(working);
    const fs::path md = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";
    for (int u = 0; u <= 3; ++u)
        ZipOneFile(md / ("US4MD81M.00" + std::to_string(u)),
                   working / ("US4MD81M_31_" + std::to_string(u) + (u == 0 ? "B" : "U") + ".zip"));
    ZipOneFile(senctest::kS57 / "noaa_US5HA24M" / "US5HA24M" / "US5HA24M.000", working / "US5HA24M_8_0B.zip");

    const fs::path transmittal = senc.temp.path / "Transmittals";
    const auto unpacked =
        nydrac::MakeTransmittal(file::CFolderName(working.wstring()), file::CFolderName(transmittal.wstring()));
    ASSERT_EQ(unpacked.size(), 5u);

    installertest::CRecordingMonitor monitor;
    const int result = installertest::ImportSet(senc.folder, transmittal, monitor);
    std::string log;
    for (const auto& [bits, text] : monitor.lines)
        log += plat::text::ToUtf8(text) + "\n";
    ASSERT_EQ(result, 1) << log;
    const std::string approach = installertest::ReadInstalledText(
        installertest::CellFile(senc.folder, s57::SCellIdentifier::FromName(L"US4MD81M", 1), L".current"));
    EXPECT_EQ(approach.substr(0, 14), "EDTN 31 UPDN 3") << approach;
    EXPECT_NE(approach.find(" SOUNDG 56 WRECKS 111"), std::string::npos) << approach;
    const std::string harbour = installertest::ReadInstalledText(
        installertest::CellFile(senc.folder, s57::SCellIdentifier::FromName(L"US5HA24M", 1), L".current"));
    EXPECT_EQ(harbour.substr(0, 13), "EDTN 8 UPDN 0") << harbour;
    const auto entry = s57::CCellDirectoryEntry::ReadEntryFile(
        s57::GetSencEntryFileName(senc.folder, s57::SCellIdentifier::FromName(L"US4MD81M", 1)));
    EXPECT_EQ(entry.edition, 31);
    EXPECT_EQ(entry.updateNumber, 3);
}

} // namespace
