/*
 * Lists what an opened SENC holds, then loads one cell on demand and lets it go again. Entry data
 * comes from the CSenc, while the cell's contents come from a slot in the shared state, which is
 * pinned while they are read. A harbour cell without an entry or slot ends the run after the
 * listing.
 */
#include "SencDemo.h"

#include "senc/Senc.h"

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencState.h>

#include <plat/Text.h>

#include <cstdio>
#include <set>

namespace qvdemo {

void SencDemo(const std::filesystem::path& senc)
{
    std::printf("\n== The SENC in the SDK\n");
    s57::CSenc opened;
    opened.Open(file::CFolderName(senc.wstring() + L"/"), false);
    const std::shared_ptr<s57::CSencState> state = opened.GetState();
    std::set<uint16_t> usages;
    opened.GetInstalledUsages(usages);
    std::printf("%zu cells in the directory, %zu in the state; usages", state->GetDirectory()->size(),
                state->GetSlots().size());
    for (uint16_t usage : usages)
        std::printf(" 0x%04X", usage);
    std::printf("\n");

    const s57::SCellIdentifier harbour(L"US5HA24M", 0x0105);
    const auto entry = opened.FindCellEntry(harbour);
    s57::CSencState::CCellSlot* slot = state->FindCellAccess(harbour);
    if (!entry || !slot) {
        std::printf("US5HA24M is not installed\n");
        return;
    }
    int year = 0, month = 0, day = 0;
    // UTC and standard time keep the printed date independent of the machine's own time zone.
    entry->issueDate.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
    std::printf("US5HA24M: edition %d, update %d, issued %04d-%02d-%02d\n", entry->edition, entry->updateNumber, year,
                month, day);
    // Must be asked before GetCell runs, or the answer would no longer tell whether the cell was
    // in memory before its first use.
    std::printf("US5HA24M current version loaded before use: %s\n",
                slot->GetLoadedCell(s57::CellVersion_Current) ? "yes" : "no");
    // Pin and Unpin bracket the use of the raw cell pointer and must name the same version;
    // nothing reads the cell after the Unpin.
    slot->Pin(*state, s57::CellVersion_Current);
    s57::CCell* cell = slot->GetCell(*state, s57::CellVersion_Current);
    if (cell && !cell->GetDiscreteFeatures().empty()) {
        const s57::SFoid foid = cell->GetDiscreteFeatures().back()->Foid();
        std::printf("loaded on first use: %zu discrete and %zu slave features; feature %u %u %u found again: %s\n",
                    cell->GetDiscreteFeatures().size(), cell->GetSlaveFeatures().size(), foid.agen, foid.fidn,
                    foid.fids, cell->FindFeature(foid) == cell->GetDiscreteFeatures().back() ? "yes" : "no");
    } else {
        std::printf("the current version could not be read\n");
    }
    slot->Unpin(*state, s57::CellVersion_Current);
    std::printf("idle versions after the last user let go: %zu\n", state->GetIdleCount());
    opened.Close();
}

} // namespace qvdemo
