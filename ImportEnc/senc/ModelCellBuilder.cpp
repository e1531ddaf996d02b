#include "senc/ModelCellBuilder.h"

#include <s57/Cell.h>
#include <s57/CellDirectory.h>

namespace s57 {

namespace {

class CModelBuiltCell : public CBuiltCell {
public:
    explicit CModelBuiltCell(std::unique_ptr<CCell> cell) : m_cell(std::move(cell)) {}

    void WriteFile(const file::CFileName& path) override { m_cell->WriteFile(path.AsString()); }
    void WriteCatalyst(const file::CFileName& path) override { m_cell->WriteCatalyst(path.AsString()); }
    void ReduceToCoverage() override { m_cell->ReduceToCoverage(); }

    void FillEntry(CCellDirectoryEntry& entry) const override { FillEntryFromCell(entry, *m_cell); }

private:
    std::unique_ptr<CCell> m_cell;
};

} // namespace

std::unique_ptr<CBuiltCell> CModelCellBuilder::Build(const SCellBuildInput& input, const std::vector<uint8_t>* catalyst,
                                                     const std::vector<SUpdateHistoryEntry>& history)
{
    auto cell = std::make_unique<CCell>();
    const auto length = static_cast<uint32_t>(input.baseImage.size());
    if (catalyst)
        cell->LoadFromMemoryImage(input.baseImage.data(), length, catalyst->data(),
                                  static_cast<uint32_t>(catalyst->size()), history, input.monitor, &input.cancel,
                                  input.settings, input.cellName, input.tolerance);
    else
        cell->LoadFromMemoryImage(input.baseImage.data(), length, input.buildCatalyst, input.monitor, &input.cancel,
                                  input.settings, input.cellName, input.tolerance);
    return std::make_unique<CModelBuiltCell>(std::move(cell));
}

void UseModelCellBuilder()
{
    SetCellBuilder(std::make_shared<CModelCellBuilder>());
}

} // namespace s57
