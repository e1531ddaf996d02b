// What a raster store knows of one chart without opening its raster: its
// numbers, description, dates, discs, notices to mariners, producers, state
// flags and panels (StubFilePanelData.h). Stored as the main entry
// ("snarcs") of the chart's container and, for every chart, in the store's
// chart directory.
//
// Archived with a 32-bit schema, current 13. Schemas 9 to 12 load with the
// later fields at their defaults; schemas 1 to 8 are legacy catalogue records
// (ScnsChart.h), converted on loading (converted is then true). Counts never
// size an allocation ahead of the data.
//
// Copies share the panel objects (the panel list holds shared pointers).
// Panels are numbered 256 + position.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <qvx/PooledText.h>
#include <ras/DiscIdentity.h>
#include <ras/EditionNumber.h>
#include <ras/NativeFormat.h>
#include <ras/StubFilePanelData.h>

namespace plat::mfc {
class CArchive;
}

namespace ras {

class CScnsChart;

class CStubFileChartData {
public:
    static constexpr int32_t kCurrentSchema = 13;
    static constexpr int32_t kFirstPanelNumber = 256;

    CStubFileChartData() = default;
    // Reads the stub data of a chart from its container's main entry
    // (retrying open, deny-write). Throws the container's file exception, the
    // archive's exceptions, or env::CExceptionUser "Invalid panel extent".
    explicit CStubFileChartData(const std::wstring& containerPath);

    void Serialize(plat::mfc::CArchive& ar);
    // Stores into the container's main entry (created, exclusive).
    void StoreToContainer(const std::wstring& containerPath);

    // Appends a panel; its number is 256 + its position.
    void AddPanel(std::shared_ptr<CStubFilePanelData> panel);
    // The panel of a number; empty when there is none.
    std::shared_ptr<CStubFilePanelData> PanelByNumber(int32_t number) const;
    std::shared_ptr<CStubFilePanelData> FindPanel(int32_t number) const { return PanelByNumber(number); }
    std::vector<int32_t> GetPanelNumbers() const;
    const std::vector<std::shared_ptr<CStubFilePanelData>>& Panels() const { return m_panels; }
    // The first panel, in number order, whose panel number is 0 (the chart's
    // main panel); empty when there is none.
    std::shared_ptr<CStubFilePanelData> GetMainPanel() const;
    // The main panel's scale; without one, the scale all panels share, or 0
    // when two panels differ or there are no panels (a leading panel of scale
    // 0 is passed over: 0, 25000, 25000 gives 25000, 25000, 0 gives 0).
    int32_t GetScale() const;

    // The full-resolution image size in pixels, as the chart writer records
    // it in the reserved bytes: "QI", then width and height as unsigned
    // 16-bit little-endian numbers, then two zero bytes. Readers that know
    // nothing of it carry the bytes unchanged; a chart of another origin
    // (ARCS) has none, and false then.
    void SetRecordedImageSize(int32_t width, int32_t height);
    bool GetRecordedImageSize(int32_t& width, int32_t& height) const;

    bool IsCurrentSchema() const { return m_schema == kCurrentSchema; }
    int32_t GetSchema() const { return m_schema; }

    // Field by field; panels compared by content.
    bool operator==(const CStubFileChartData& other) const;

    std::wstring m_chartNumber;
    std::wstring m_internationalChartNumber;
    pvc::CDateTime m_rasterIssueDate{0.0};
    pvc::CDateTime m_latestCorrectionDate{0.0};
    pvc::CDateTime m_editionDate{0.0};
    pvc::CDateTime m_lastChanged{0.0};
    pvc::CNoticesToMarinersNumber m_latestNotice;
    CNativeFormat m_nativeFormat;
    CDiscIdentity m_installationDisc;
    CDiscIdentity m_missingUpdateDisc;
    CDiscIdentity m_missingReinstallationDisc;
    pvc::CNoticesToMarinersNumber m_highestNotice;
    std::map<pvc::CNoticesToMarinersNumber, std::wstring> m_notices;
    std::wstring m_description;
    CPooledText m_countryOfOrigin;
    CPooledText m_firstProducer;
    CPooledText m_secondProducer;
    bool m_complete = false;
    bool m_reservedFlag = false;
    bool m_withdrawn = false;
    bool m_furtherFlag = true;
    bool m_converted = false;
    std::array<uint8_t, 8> m_reservedBytes{};
    int32_t m_overviewFactor = 6; // the header quotient; carried unchanged
    int16_t m_sourceEdition = 0;
    CEditionNumber m_noticesEdition;
    bool m_antiAliased = false;
    bool m_scaledTo200Microns = false;

private:
    void ConvertFrom(const CScnsChart& record);

    std::vector<std::shared_ptr<CStubFilePanelData>> m_panels;
    int32_t m_schema = kCurrentSchema;
};

} // namespace ras
