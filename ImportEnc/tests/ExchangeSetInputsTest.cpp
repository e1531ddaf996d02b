// Exchange sets as they come from outside, damaged or laid out unusually,
// imported end to end: what is logged, what the import returns and which
// cells are installed.
#include "InstallerTestSupport.h"

#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Replaces the first `from` in a file by `to`, of the same length.
void InputsPatchFile(const fs::path& file, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = installertest::ReadInstalledText(file);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << bytes;
}

fs::path InputsCopy(const char* sample, const fs::path& root)
{
    const fs::path set = root / "set";
    fs::copy(senctest::kS57 / sample, set, fs::copy_options::recursive);
    for (const auto& item : fs::recursive_directory_iterator(set))
        fs::permissions(item.path(), fs::perms::owner_write, fs::perm_options::add);
    return set;
}

struct SInputCase {
    const char* name;
    // Makes the set below the scratch folder; returns what to import.
    std::function<fs::path(const fs::path&)> make;
    int result;                         // of the import: 1 all done, 2 some cells failed
    size_t installed;                   // cells in the SENC's directory afterwards
    std::vector<std::wstring> logged;   // texts the run log and the problem log hold
};

// Test names and failure messages show the case by its name.
void PrintTo(const SInputCase& kase, std::ostream* out)
{
    *out << kase.name;
}

class ExchangeSetInputs : public ::testing::TestWithParam<SInputCase> {};

TEST_P(ExchangeSetInputs, ImportAsTheSetDeserves)
{
    const SInputCase& kase = GetParam();
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc senc(std::string("qv_inputs_") + kase.name);
    const fs::path set = kase.make(senc.temp.path);
    installertest::CRecordingMonitor monitor;
    monitor.SetAskOnProblem(false);
    int result = -1;
    try {
        const s63::CAuthenticationSettings authentication(false, false, senc.folder);
        auto map = std::make_shared<const s57::CCellMap>(set, authentication, std::set<std::wstring>{}, monitor);
        s57::CImportExchangeSet import(map, senc.folder, 1, monitor);
        result = installertest::RunImport(import);
    } catch (const env::CExceptionBase& e) {
        ADD_FAILURE() << plat::text::ToUtf8(env::FormatException(e));
    }
    EXPECT_EQ(result, kase.result);
    EXPECT_EQ(s57::CCellDirectory::Open(senc.folder)->size(), kase.installed);
    std::wstring log;
    // The run log and the problems' own lines (the problem, then its detail).
    for (const auto& [bits, text] : monitor.lines)
        if (bits & 3u)
            log += text + L"\n";
    for (const std::wstring& text : kase.logged)
        EXPECT_NE(log.find(text), std::wstring::npos) << plat::text::ToUtf8(text) << " not in\n"
                                                      << plat::text::ToUtf8(log);
}

const SInputCase kInputCases[] = {
    // One bit of a file name flipped: the name is no cell name, the other 13 cells install.
    {"flipped_name",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("ecdis_chart1", root);
         InputsPatchFile(set / "ENC_ROOT" / "CATALOG.031", "AA5C1QO2.000", "AA5C\xB1QO2.000");
         return set;
     },
     1, 13, {L"Invalid cell name AA5C\u00B1QO2", L"13 new cells"}},
    // A name that is not UTF-8 beside a cell named in other case than the catalogue's.
    {"non_utf8_neighbour",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("noaa_US5HA24M", root);
         fs::rename(set / "US5HA24M" / "US5HA24M.000", set / "US5HA24M" / "us5ha24m.000");
         std::ofstream(set / "US5HA24M" / "NOTE\xE9.TXT") << "note";
         return set;
     },
     1, 1, {L"Installed US5HA24M", L"Updating 1 cell from", L"1 new cell, 0 cells updated"}},
    // A CRC field that is no CRC fails the check as a wrong CRC does.
    {"crc_not_hex",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("noaa_US5HA24M", root);
         InputsPatchFile(set / "CATALOG.031", "\x1f" "6069D2EB\x1f", "\x1f" "6069D2EG\x1f");
         return set;
     },
     2, 0, {L"CRC check failed for US5HA24M.000\nexpected(6069D2EG) actual(6069D2EB)", L"Failed to install US5HA24M"}},
    {"crc_blank_left_over",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("noaa_US5HA24M", root);
         InputsPatchFile(set / "CATALOG.031", "\x1f" "6069D2EB\x1f", "\x1f" "6069D2E \x1f");
         return set;
     },
     2, 0, {L"CRC check failed for US5HA24M.000\nexpected(6069D2E ) actual(6069D2EB)", L"Failed to install US5HA24M"}},
    // A text file the cell names, changed under the catalogue's CRC.
    {"text_file_crc",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("noaa_US5HA24M", root);
         std::ofstream(set / "US5HA24M" / "US5HA24A.TXT", std::ios::app) << "changed";
         return set;
     },
     2, 0, {L"CRC check failed for US5HA24A.TXT\nexpected(3A901486)", L"Failed to install US5HA24M"}},
    // A zip holding the set's folder at its top (zip -r set.zip noaa_US5HA24M),
    // and one with ENC_ROOT below a folder.
    {"zip_top_folder",
     [](const fs::path& root) {
         return installertest::ZipFolder(InputsCopy("noaa_US5HA24M", root), "noaa_US5HA24M/", root / "set.zip");
     },
     1, 1, {L"Updating from zipped Exchange Set", L"Installed US5HA24M"}},
    {"zip_enc_root_in_folder",
     [](const fs::path& root) {
         return installertest::ZipFolder(InputsCopy("noaa_US5HA24M", root), "cd/ENC_ROOT/", root / "set.zip");
     },
     1, 1, {L"Installed US5HA24M"}},
    // An empty cell file the catalogue gives no CRC for.
    {"empty_cell_file",
     [](const fs::path& root) {
         const fs::path set = InputsCopy("noaa_US5HA24M", root);
         InputsPatchFile(set / "CATALOG.031", "\x1f" "6069D2EB\x1f", "\x1f" "        \x1f");
         std::ofstream(set / "US5HA24M" / "US5HA24M.000", std::ios::trunc);
         return set;
     },
     2, 0, {L"Unable to open file\nThe file is empty", L"Failed to install US5HA24M"}},
    // The sample as it is: its text files' CRCs check.
    {"sample_as_is", [](const fs::path& root) { return InputsCopy("noaa_US5HA24M", root); }, 1, 1,
     {L"Installed US5HA24M"}},
};

INSTANTIATE_TEST_SUITE_P(Sets, ExchangeSetInputs, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<SInputCase>& info) { return std::string(info.param.name); });

} // namespace
