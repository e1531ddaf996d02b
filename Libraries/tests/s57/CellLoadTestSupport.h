// Building sample cells the way the cell updater does: the base file read,
// its updates applied in order (collecting the update history), written as
// an ordered base file and built, with smaller edge tolerances while the
// tolerance spoils an area. Also a monitor that keeps every message.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/ByteSink.h>
#include <s57/model/Cell.h>
#include <s57/build/CellUpdateHistory.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/model/Feature.h>
#include <s57/model/CellLoadRequest.h>
#include <s57/build/EdgeToleranceRetry.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include "S57TestSupport.h"

#include <gdal.h>
#include <ogr_api.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace s57test {

// A progress monitor that keeps its messages as "<destination bits>:<text>".
class CRecordingMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        lines.push_back(std::to_wstring(destinations.Bits()) + L":" + text);
    }
    size_t CountContaining(const std::wstring& part) const
    {
        size_t n = 0;
        for (const auto& line : lines)
            n += line.find(part) != std::wstring::npos ? 1 : 0;
        return n;
    }
    std::vector<std::wstring> lines;
};

// A new temporary folder of this run's own (test programs of other trees
// may run at once), removed with everything in it at the end.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& name)
    {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        m_path = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::filesystem::path SampleS57(const std::string& relative)
{
    return std::filesystem::path(QV_SHARED_DATA) / "s57" / relative;
}

// The base file with its first `updates` update files applied, written as
// the cell updater writes it, and the history of the updates applied.
struct SBaseImage {
    std::vector<uint8_t> bytes;
    std::vector<s57::SUpdateHistoryEntry> history;
};

inline SBaseImage MakeBaseImage(const std::filesystem::path& base, int updates)
{
    SBaseImage out;
    CRecordingLogger log;
    s57::CBaseFile file(base.wstring(), true);
    for (int u = 1; u <= updates; ++u) {
        std::filesystem::path update = base;
        char extension[16];
        std::snprintf(extension, sizeof extension, ".%03d", u);
        update.replace_extension(extension);
        const std::vector<uint8_t> bytes = ReadBytes(update);
        s57::CBaseFileUpdater updater(file, log, true, false);
        updater.Apply(bytes.data(), static_cast<uint32_t>(bytes.size()));
        s57::SUpdateHistoryEntry entry;
        entry.edition = static_cast<int32_t>(file.GetEditionNumber());
        entry.update = static_cast<int32_t>(file.GetUpdateNumber());
        entry.connectedNodes = updater.m_connectedNodeIds;
        entry.edges = updater.m_edgeIds;
        out.history.push_back(entry);
    }
    s57::CMemorySink sink;
    file.Write(sink, 1, log);
    out.bytes = sink.GetBytes();
    return out;
}

// One build as the cell updater runs it without a catalyst: from the
// tolerance given down by tens while the tolerance spoils an area, then 0.
inline std::unique_ptr<s57::CCell> BuildCell(const std::vector<uint8_t>& image, qvx::CProgressMonitor& monitor,
                                             const s57::CCellUpdateLogAndCheckSettings& settings,
                                             const std::wstring& name, double tolerance = s57::kDefaultEdgeTolerance,
                                             const std::atomic<uint8_t>* cancel = nullptr)
{
    return s57::BuildWithEdgeToleranceLadder(tolerance, [&](double t) {
        auto cell = std::make_unique<s57::CCell>();
        try {
            cell->LoadFromMemoryImage(image.data(), static_cast<uint32_t>(image.size()), true, monitor, cancel,
                                      settings, name, t);
        } catch (const s57::CExceptionToleranceTooLarge&) {
            throw;
        } catch (const env::CExceptionBase& e) {
            ADD_FAILURE() << "build failed: " << plat::text::ToUtf8(env::FormatException(e));
            throw;
        }
        return cell;
    });
}

// Features of both arrays counted by object class code.
inline std::map<uint32_t, int> CountByClass(const s57::CCell& cell)
{
    std::map<uint32_t, int> counts;
    for (const s57::CFeature* f : cell.GetDiscreteFeatures())
        ++counts[f->ObjectCode()];
    for (const s57::CFeature* f : cell.GetSlaveFeatures())
        ++counts[f->ObjectCode()];
    return counts;
}

// GDAL's S-57 driver on the same file: features per object class (every
// layer but the data set record), updates applied or not.
inline std::map<uint32_t, int> GdalCountByClass(const std::filesystem::path& path, bool applyUpdates)
{
    GDALAllRegister();
    const char* options[] = {applyUpdates ? "UPDATES=APPLY" : "UPDATES=IGNORE", nullptr};
    const char* drivers[] = {"S57", nullptr};
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    std::map<uint32_t, int> counts;
    if (!ds)
        return counts;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, i);
        if (std::string(OGR_L_GetName(layer)) == "DSID")
            continue;
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            const int field = OGR_F_GetFieldIndex(f, "OBJL");
            if (field >= 0)
                ++counts[static_cast<uint32_t>(OGR_F_GetFieldAsInteger(f, field))];
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return counts;
}

} // namespace s57test
