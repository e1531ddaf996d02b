/*
 * Reads one cell file into a new CCell that the caller then owns.
 */
#include <s57/store/SencState.h>

#include <s57/model/Cell.h>

namespace s57 {

std::unique_ptr<CCell> ReadSencCellFile(const file::CFileName& path)
{
    auto cell = std::make_unique<CCell>();
    cell->ReadFile(path.AsString());
    return cell;
}

} // namespace s57
