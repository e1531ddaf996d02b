#include "senc/ModelCellBuilder.h"

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>

#include <memory>
#include <vector>

namespace s57 {

namespace {

class CModelBuiltCell : public CBuiltCell {
public:
    explicit CModelBuiltCell(std::unique_ptr<CCell> cell) : m_cell(std::move(cell)) {}
    ~CModelBuiltCell() override
    {
        m_cell.reset();
        CCell::ReleaseFeatureList(m_heldPastReduction);
    }
    CModelBuiltCell(const CModelBuiltCell&) = delete;
    CModelBuiltCell& operator=(const CModelBuiltCell&) = delete;

    // The commit forces each file to the disk before it moves it into place.
    void WriteFile(const file::CFileName& path) override { m_cell->WriteFile(path.AsString(), false); }
    void WriteCatalyst(const file::CFileName& path) override { m_cell->WriteCatalyst(path.AsString()); }
    void ReduceToCoverage() override
    {
        // The reduction lets go of most of the cell, which frees it: the
        // features stay held here until the built cell is dropped, so the
        // coverage file is not kept waiting for that.
        for (const auto* array : {&m_cell->GetDiscreteFeatures(), &m_cell->GetSlaveFeatures()})
            for (CFeature* feature : *array)
                if (feature) {
                    m_heldPastReduction.push_back(feature);
                    feature->AddRef();
                }
        m_cell->ReduceToCoverage();
    }

    void FillEntry(CCellDirectoryEntry& entry) const override { FillEntryFromCell(entry, *m_cell); }

private:
    std::unique_ptr<CCell> m_cell;
    std::vector<CFeature*> m_heldPastReduction;
};

} // namespace

std::unique_ptr<CBuiltCell> CModelCellBuilder::Build(const SCellBuildInput& input, const std::vector<uint8_t>* catalyst,
                                                     const std::vector<SUpdateHistoryEntry>& history)
{
    SCellLoadRequest request;
    request.image = input.baseImage.data();
    request.length = static_cast<uint32_t>(input.baseImage.size());
    if (catalyst) {
        request.catalyst = catalyst->data();
        request.catalystLength = static_cast<uint32_t>(catalyst->size());
    }
    request.history = &history;
    request.buildCatalyst = catalyst || input.buildCatalyst;
    request.monitor = &input.monitor;
    request.cancel = &input.cancel;
    request.settings = &input.settings;
    request.cellName = input.cellName;
    request.tolerance = input.tolerance;
    auto cell = std::make_unique<CCell>();
    cell->LoadFromMemoryImage(request);
    return std::make_unique<CModelBuiltCell>(std::move(cell));
}

void UseModelCellBuilder()
{
    SetCellBuilder(std::make_shared<CModelCellBuilder>());
}

} // namespace s57
