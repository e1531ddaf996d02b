// A stand-in for the cell model's build step in the installer tests: the
// "cell file" it writes is a line of text with the merged base file's
// edition, update number and feature counts, so a test reads back what the
// updater handed to the build. Hooks let a test fail, fault or hold a build.
#pragma once

#include "SencTestSupport.h"

#include <s57/records/CellManifests.h>
#include "senc/CellMap.h"
#include "senc/CellUpdater.h"
#include "senc/ImportExchangeSet.h"

#include <s57/records/BaseFile.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencFolderName.h>
#include <qvx/ProgressMonitor.h>

#include <plat/MessageLoop.h>

#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace installertest {

namespace fs = std::filesystem;

constexpr uint16_t kSoundg = 129;
constexpr uint16_t kWrecks = 159;

class CFakeCell : public s57::CBuiltCell {
public:
    explicit CFakeCell(const std::vector<uint8_t>& image, bool catalyst)
        : m_base(image.data(), image.size(), true), m_catalyst(catalyst)
    {
    }
    void WriteFile(const file::CFileName& path) override
    {
        std::map<uint16_t, int> counts;
        for (const auto& record : m_base.GetFeatures())
            if (const s57::CFileField* frid = record->FindField("FRID"))
                ++counts[frid->GetWord(0, 4)];
        std::ofstream out(fs::path(path.AsString()));
        out << "EDTN " << m_base.GetEditionNumber() << " UPDN " << m_base.GetUpdateNumber() << " FEATURES "
            << m_base.GetFeatures().size() << " SOUNDG " << counts[kSoundg] << " WRECKS " << counts[kWrecks]
            << (m_reduced ? " COVERAGE" : "");
    }
    void WriteCatalyst(const file::CFileName& path) override
    {
        if (m_catalyst)
            std::ofstream(fs::path(path.AsString())) << "catalyst";
    }
    void FillEntry(s57::CCellDirectoryEntry& entry) const override
    {
        entry.edition = static_cast<int32_t>(m_base.GetEditionNumber());
        entry.updateNumber = static_cast<int32_t>(m_base.GetUpdateNumber());
        entry.issueDate = m_base.GetIssueDate();
        entry.compilationScale = m_base.GetCompilationScale();
    }
    void ReduceToCoverage() override { m_reduced = true; }

private:
    s57::CBaseFile m_base;
    bool m_catalyst;
    bool m_reduced = false;
};

class CFakeBuilder : public s57::CCellBuilder {
public:
    std::unique_ptr<s57::CBuiltCell> Build(const s57::SCellBuildInput& input, const std::vector<uint8_t>* catalyst,
                                           const std::vector<s57::SUpdateHistoryEntry>& history) override
    {
        const int now = ++running;
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        struct SLeave {
            std::atomic<int>& running;
            ~SLeave() { --running; }
        } leave{running};
        {
            std::lock_guard<std::mutex> lock(mutex);
            tolerances.push_back(input.tolerance);
            withCatalyst.push_back(catalyst != nullptr);
            historySizes.push_back(history.size());
        }
        if (hook)
            hook(input, catalyst);
        return std::make_unique<CFakeCell>(input.baseImage, input.buildCatalyst);
    }

    std::function<void(const s57::SCellBuildInput&, const std::vector<uint8_t>*)> hook;
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::mutex mutex;
    std::vector<double> tolerances;
    std::vector<bool> withCatalyst;
    std::vector<size_t> historySizes;
};

// Installs a fresh fake builder for the test's lifetime.
struct SFakeBuilderScope {
    std::shared_ptr<CFakeBuilder> builder = std::make_shared<CFakeBuilder>();
    SFakeBuilderScope() { s57::SetCellBuilder(builder); }
    ~SFakeBuilderScope() { s57::SetCellBuilder(nullptr); }
};

// An empty SENC in a scratch folder.
struct SScratchSenc {
    senctest::STempFolder temp;
    file::CFolderName folder;
    explicit SScratchSenc(const std::string& name)
        : temp(name), folder(file::CFolderName((temp.path / "senc").wstring()))
    {
        s57::CSencFolderName(folder).Create();
    }
};

inline std::string ReadInstalledText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline fs::path CellFile(const file::CFolderName& senc, const s57::SCellIdentifier& id, const wchar_t* extension)
{
    return fs::path(s57::GetSencCellFolder(senc, id).Combine(id.name + extension));
}

// A monitor that keeps what was logged, by destination set.
class CRecordingMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back({destinations.Bits(), text});
    }
    std::vector<std::wstring> Texts(int destination) const
    {
        std::vector<std::wstring> out;
        for (const auto& [bits, text] : lines)
            if (bits & (1u << destination))
                out.push_back(text);
        return out;
    }
    bool Has(int destination, const std::wstring& text) const
    {
        const auto texts = Texts(destination);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    mutable std::mutex mutex;
    std::vector<std::pair<uint32_t, std::wstring>> lines;
};

// A zip (libzip) of the folder's files, each named prefix + its path below
// the folder; the zip's path.
inline fs::path ZipFolder(const fs::path& folder, const std::string& prefix, const fs::path& zipPath)
{
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    std::list<std::string> kept; // libzip reads the buffers at close
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        kept.push_back(ReadInstalledText(item.path()));
        const std::string name = prefix + fs::relative(item.path(), folder).string();
        zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    return zipPath;
}

// A copy of the US4MD81M folder (base and three updates) with a catalogue
// written for it: an exchange set of one cell.
inline void CopyUs4WithCatalogue(const fs::path& destination)
{
    fs::copy(senctest::kS57 / "noaa_US4MD81M", destination, fs::copy_options::recursive);
    qvx::CProgressMonitor quiet;
    s57::WriteExchangeSetCatalogue(destination, quiet);
}

// Runs an import on this thread's loop to its end; returns its result.
// `whileRunning` runs once the import has started.
inline int RunImport(s57::CImportExchangeSet& import, std::vector<std::wstring>* messages = nullptr,
                     const std::function<void()>& whileRunning = nullptr)
{
    int result = -1;
    import.Run([&](int r) { result = r; },
               [&](const std::wstring& text) {
                   if (messages)
                       messages->push_back(text);
               });
    if (whileRunning)
        whileRunning();
    EXPECT_TRUE(plat::thread::CMessageLoop::ForThisThread().PumpUntil([&] { return import.IsFinished(); }, 120000));
    return result;
}

// The edge tolerance senctool and the importer's job hand to the import.
inline constexpr double kImportTolerance = 0.0001;

// Imports the exchange set in `set` into the SENC as senctool does; the
// import's result.
inline int ImportSet(const file::CFolderName& senc, const fs::path& set, CRecordingMonitor& monitor)
{
    auto map = std::make_shared<const s57::CCellMap>(set, s63::CAuthenticationSettings(), std::set<std::wstring>{},
                                                     monitor);
    s57::CImportExchangeSet import(map, senc, 1, monitor);
    import.SetLineSimplificationTolerance(kImportTolerance);
    return RunImport(import);
}

} // namespace installertest
