/*
 * Serialises a base file to memory once and builds a cell from those bytes, retrying with other
 * edge tolerances as the ladder asks. A monitor passed to both steps picks the statistics line and
 * the count of dropped objects out of the log. The result, or the reason for failure, is printed
 * under the cell's name.
 */
#include "S57BuildDemo.h"

#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/model/Cell.h>
#include <s57/model/CellLoadRequest.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/build/EdgeToleranceRetry.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qvdemo {
namespace {

// Keeps the build's statistics line and counts the messages of the cells
// that are meant to be faulty.
class CBuildDemoMonitor : public qvx::CProgressMonitor {
public:
    void OnLog(CDestinationSet, const std::wstring& text) override
    {
        // Only a prefix match counts as statistics; a later such line replaces the earlier one.
        if (text.rfind(L"CellStats:", 0) == 0)
            stats = text;
        else if (text.find(L"could not be loaded") != std::wstring::npos)
            ++dropped;
    }
    std::wstring stats;
    int dropped = 0;
};

} // namespace

void S57BuildCellDemo(s57::CBaseFile& base, const std::string& name)
{
    CBuildDemoMonitor monitor;
    s57::CMemorySink sink;
    base.Write(sink, 1, monitor);
    // Refers to the sink's own buffer, so the sink has to outlive all build attempts.
    const std::vector<uint8_t>& image = sink.GetBytes();
    auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    settings.m_logTechnical = 1;
    const std::wstring cellName = plat::text::FromUtf8(name);
    try {
        const auto cell = s57::BuildWithEdgeToleranceLadder(s57::kDefaultEdgeTolerance, [&](double t) {
            // Each attempt starts from a new cell, so nothing of a rejected one carries over.
            auto built = std::make_unique<s57::CCell>();
            built->LoadFromMemoryImage(image.data(), static_cast<uint32_t>(image.size()), true, monitor, nullptr,
                                       settings, cellName, t);
            return built;
        });
        const size_t discrete = cell->GetDiscreteFeatures().size(), slaves = cell->GetSlaveFeatures().size();
        // The temporary strings behind c_str() live until the printf call ends, so they must stay
        // inside it.
        std::printf("%-8s built: %zu features (%zu discrete, %zu slaves)%s\n         %s\n", name.c_str(),
                    discrete + slaves, discrete, slaves,
                    monitor.dropped ? (", " + std::to_string(monitor.dropped) + " left out").c_str() : "",
                    plat::text::ToUtf8(monitor.stats).c_str());
    } catch (const env::CExceptionBase& e) {
        std::printf("%-8s not built: %s\n", name.c_str(), plat::text::ToUtf8(env::FormatException(e)).c_str());
    }
}

} // namespace qvdemo
