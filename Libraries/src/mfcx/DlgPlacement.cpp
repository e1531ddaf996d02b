/*
 * Chooses where a dialog's top left corner goes within a monitor's work area. Monitor numbers are
 * one-based positions in the list from BuildMonitorList, and 0 stands for no listed monitor.
 * ComputePlacement picks a point by mode and then limits it; modes 2 to 4 also store the result
 * per mode and monitor, so that the next dialog steps on from it.
 */
#include <mfcx/DlgPlacement.h>

#include <algorithm>

namespace mfcx {

// Of displays whose work areas overlap, the first is kept, so the input order decides which one
// gets a number.
std::vector<SMonitor> BuildMonitorList(const std::vector<SMonitor>& displays)
{
    std::vector<SMonitor> list;
    for (const SMonitor& d : displays) {
        const bool overlaps =
            std::any_of(list.begin(), list.end(), [&](const SMonitor& kept) { return kept.work.Intersects(d.work); });
        if (!overlaps)
            list.push_back(d);
    }
    return list;
}

namespace {

int32_t PositionOfMonitor(const std::vector<SMonitor>& list, int32_t id)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return int32_t(i + 1);
    return 0;
}

} // namespace

// A request of 0 stays 0. Any other number outside the list, such as 5 with two monitors, becomes
// the fallback's position.
int32_t ChooseMonitorNumber(int32_t requested, const std::vector<SMonitor>& list, int32_t fallbackId)
{
    if (requested == 0)
        return 0;
    if (requested >= 1 && size_t(requested) <= list.size())
        return requested;
    return PositionOfMonitor(list, fallbackId);
}

// Here 0 also leads to the fallback. chosen is set in every case, even when the fallback is not in
// the list and the result is 0.
int32_t ResolveMonitor(int32_t stored, const std::vector<SMonitor>& list, const SMonitor& fallback, SMonitor& chosen)
{
    if (stored >= 1 && size_t(stored) <= list.size()) {
        chosen = list[size_t(stored - 1)];
        return stored;
    }
    chosen = fallback;
    return PositionOfMonitor(list, fallback.id);
}

std::optional<SPlacePoint> CPlacementMemory::Get(int32_t mode, int32_t monitorId) const
{
    const auto it = m_points.find({mode, monitorId});
    if (it == m_points.end())
        return std::nullopt;
    return it->second;
}

void CPlacementMemory::Set(int32_t mode, int32_t monitorId, SPlacePoint point) { m_points[{mode, monitorId}] = point; }

void CPlacementMemory::Clear() { m_points.clear(); }

CPlacementMemory& CPlacementMemory::Instance()
{
    static CPlacementMemory memory;
    return memory;
}

// Grown by 3 on each side, so a window sticking out by up to 3 still counts as hidden.
CDoesRectHideOtherWindows::CDoesRectHideOtherWindows(const SPlaceRect& candidate)
    : m_grown{candidate.left - 3, candidate.top - 3, candidate.right + 3, candidate.bottom + 3}
{
}

// Only a window lying wholly inside the grown rectangle counts. Returning false tells the caller
// to stop, as one hit settles the answer.
bool CDoesRectHideOtherWindows::Visit(const SPlaceRect& w)
{
    if (!w.IsEmpty() && w.left >= m_grown.left && w.top >= m_grown.top && w.right <= m_grown.right &&
        w.bottom <= m_grown.bottom)
        m_hides = true;
    return !m_hides;
}

bool RectHidesAny(const SPlaceRect& candidate, const std::vector<SPlaceRect>& windows)
{
    CDoesRectHideOtherWindows test(candidate);
    for (const SPlaceRect& w : windows)
        if (!test.Visit(w))
            break;
    return test.Hides();
}

SPlacePoint ComputePlacement(const SPlacementRequest& request, CPlacementMemory& memory)
{
    // Mode 0 becomes 3 here, so both share the same remembered point.
    const int32_t mode = request.mode == 0 ? 3 : request.mode;
    const SPlaceRect& work = request.work;
    const int32_t w = request.window.Width(), h = request.window.Height();
    const int32_t caption = request.metrics.captionHeight;
    const int32_t highestTop = work.top + 2 * caption + request.metrics.menuHeight;
    const int32_t lowestTop = work.bottom - h;
    const int32_t leftmostLeft = work.left;
    const int32_t rightmostLeft = work.right - w;
    const SPlacePoint topLeftLimit{leftmostLeft, highestTop};

    // Passing either limit sends both coordinates back to the top left limit.
    const auto cascadeFrom = [&](SPlacePoint from) {
        const SPlacePoint next{from.x + caption, from.y + caption};
        if (next.x > rightmostLeft || next.y > lowestTop)
            return topLeftLimit;
        return next;
    };
    const auto centreOn = [&](const SPlaceRect& r) {
        return SPlacePoint{(r.left + r.right) / 2 - w / 2, (r.top + r.bottom) / 2 - h / 2};
    };

    SPlacePoint p;
    switch (mode) {
    case 1: {
        const SPlacePoint centred = centreOn(work);
        p = centred;
        if (request.hidesOtherWindow) {
            bool accepted = false;
            // Step 0 is the centre itself; with a caption height of 20 the last try lies 180
            // further right and down. If all ten hide a window, the centre is used.
            for (int32_t step = 0; step < 10 && !accepted; ++step) {
                const SPlacePoint c{centred.x + step * caption, centred.y + step * caption};
                if (!request.hidesOtherWindow(SPlaceRect{c.x, c.y, c.x + w, c.y + h})) {
                    p = c;
                    accepted = true;
                }
            }
            if (!accepted)
                p = centred;
        }
        break;
    }
    case 2:
    case 3: {
        const auto remembered = memory.Get(mode, request.monitorId);
        const int32_t defaultX = mode == 2 ? work.left : work.right - w;
        p.x = remembered ? remembered->x : defaultX;
        // Only y moves on: a remembered 100 with a caption height of 20 gives 140. Past the lowest
        // top it starts again at the highest.
        if (!remembered || remembered->y + 2 * caption > lowestTop)
            p.y = highestTop;
        else
            p.y = remembered->y + 2 * caption;
        break;
    }
    case 4: {
        const auto remembered = memory.Get(4, request.monitorId);
        p = remembered ? cascadeFrom(*remembered) : topLeftLimit;
        break;
    }
    case 5:
        p = request.parent ? cascadeFrom({request.parent->left, request.parent->top}) : topLeftLimit;
        break;
    case 6:
        if (request.parent) {
            // Centred on the parent; outside the limits it falls back as the
            // cascade does.
            p = centreOn(*request.parent);
            if (p.x > rightmostLeft || p.y > lowestTop)
                p = topLeftLimit;
        } else {
            p = topLeftLimit;
        }
        break;
    default:
        p = {0, 0};
        break;
    }

    p.x = std::min(p.x, rightmostLeft);
    p.y = std::min(p.y, lowestTop);
    // The lower limits are applied last so that they win for a window larger than the work area:
    // width 1000 in 0 to 800 gives -200 first, then 0.
    p.x = std::max(p.x, leftmostLeft);
    p.y = std::max(p.y, highestTop);
    // Stored after limiting, so the next dialog steps on from the point actually returned.
    if (mode >= 2 && mode <= 4)
        memory.Set(mode, request.monitorId, p);
    return p;
}

} // namespace mfcx
