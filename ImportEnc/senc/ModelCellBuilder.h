// The cell updater's builder made of the cell model: a cell built from the
// merged base file (s57::CCell::LoadFromMemoryImage), written as the cell
// file, giving its catalyst and the fields of its directory entry. Programs
// that install cells set it once with s57::SetCellBuilder.
#pragma once

#include "senc/CellUpdater.h"

#include <memory>

namespace s57 {

class CModelCellBuilder : public CCellBuilder {
public:
    std::unique_ptr<CBuiltCell> Build(const SCellBuildInput& input, const std::vector<uint8_t>* catalyst,
                                      const std::vector<SUpdateHistoryEntry>& history) override;
};

// Sets the model's builder for every cell updater of this process.
void UseModelCellBuilder();

} // namespace s57
