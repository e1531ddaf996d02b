/*
 * Moves and stretches a dialog's controls as its client area changes size. Each entry holds one
 * kind per axis; Init records the control rectangles and the client size as the reference, and
 * Layout works out new rectangles from that reference, not from the previous layout, so rounding
 * does not build up. ComputeTrackSizes turns the same entries into limits for the window size.
 * Rows added before Init get their rectangles when Init runs the lookup.
 */
#include <mfcx/DlgResizer.h>

#include <algorithm>

namespace mfcx {

// For an edge pair 20..50 and d = 10, kind 1 gives 20..60, kind 2 30..60, kind 3 25..55, kind 4
// 20..55 and kind 5 25..60. The far edge of kind 4 and the near edge of kind 5 move by the same
// half, so neighbours of these kinds keep their gap.
int32_t MoveEdge(int32_t kind, int32_t edge, bool nearEdge, int32_t d)
{
    const int32_t half = d / 2; // truncates toward zero
    switch (kind) {
    case 1: return nearEdge ? edge : edge + d;
    case 2: return edge + d;
    case 3: return edge + half;
    case 4: return nearEdge ? edge : edge + half;
    case 5: return nearEdge ? edge + half : edge + d;
    default: return edge;
    }
}

// The kinds whose two edges move by different amounts, so that the control changes size and not
// just place.
bool IsGrowingKind(int32_t kind)
{
    return kind == 1 || kind == 4 || kind == 5;
}

CDlgResizer::CDlgResizer(const SAnchorRow* rows, size_t count)
{
    Add(rows, count);
}

CDlgResizer::SEntry CDlgResizer::Register(int32_t id, int32_t horizontal, int32_t vertical) const
{
    SEntry e;
    e.id = id;
    e.horizontal = horizontal;
    e.vertical = vertical;
    if (m_lookup)
        if (const auto rect = m_lookup(id)) {
            e.rect = *rect;
            e.present = true;
        }
    return e;
}

void CDlgResizer::Add(const SAnchorRow* rows, size_t count)
{
    for (size_t i = 0; rows && i < count; ++i)
        m_entries.push_back(Register(rows[i].id, rows[i].horizontal, rows[i].vertical));
}

void CDlgResizer::SetDefaultKinds(int32_t horizontal, int32_t vertical)
{
    m_defaultHorizontal = horizontal;
    m_defaultVertical = vertical;
}

void CDlgResizer::Init(ControlLookup lookup, const plat::gdi::Size& client, const std::vector<int32_t>& childIds)
{
    m_lookup = std::move(lookup);
    m_referenceWidth = client.Width;
    m_referenceHeight = client.Height;
    // The lookup must be stored before this loop, since Register reads it.
    for (SEntry& e : m_entries)
        e = Register(e.id, e.horizontal, e.vertical);
    if (m_defaultHorizontal == 0 && m_defaultVertical == 0)
        return;
    // An explicit row wins over the default kinds, and an id listed twice is added once because
    // the search also sees entries pushed by this loop.
    for (int32_t id : childIds)
        if (std::none_of(m_entries.begin(), m_entries.end(), [&](const SEntry& e) { return e.id == id; }))
            m_entries.push_back(Register(id, m_defaultHorizontal, m_defaultVertical));
}

std::vector<std::pair<int32_t, plat::gdi::RectL>> CDlgResizer::Layout(int32_t cx, int32_t cy) const
{
    std::vector<std::pair<int32_t, plat::gdi::RectL>> out;
    if (m_referenceWidth == 0)
        return out;
    const int32_t dx = cx - m_referenceWidth, dy = cy - m_referenceHeight;
    for (const SEntry& e : m_entries) {
        if (!e.present && !e.movedIndividually)
            continue;
        plat::gdi::RectL r;
        r.left = MoveEdge(e.horizontal, e.rect.left, true, dx);
        r.right = MoveEdge(e.horizontal, e.rect.right, false, dx);
        r.top = MoveEdge(e.vertical, e.rect.top, true, dy);
        r.bottom = MoveEdge(e.vertical, e.rect.bottom, false, dy);
        // Shrinking past a control's own size leaves it empty, not inverted: kind 1 at 20..50 with
        // dx = -40 gives a right edge of 10, raised to 20.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        out.emplace_back(e.id, r);
    }
    return out;
}

plat::gdi::Size CDlgResizer::GetMinExtra() const
{
    plat::gdi::Size extra;
    for (const SEntry& e : m_entries) {
        if (e.rect.left > e.rect.right) {
            int32_t need = e.rect.left - e.rect.right + 20;
            // Kinds 4 and 5 gain half of the added width, so the dialog must grow twice as much:
            // left 60 and right 50 need 30, or 60 for these kinds.
            if (e.horizontal == 4 || e.horizontal == 5)
                need *= 2;
            extra.Width = std::max(extra.Width, need);
        }
        if (e.rect.top > e.rect.bottom) {
            int32_t need = e.rect.top - e.rect.bottom + 20;
            if (e.vertical == 4 || e.vertical == 5)
                need *= 2;
            extra.Height = std::max(extra.Height, need);
        }
    }
    return extra;
}

bool CDlgResizer::IsFixedWidth() const
{
    return std::none_of(m_entries.begin(), m_entries.end(), [](const SEntry& e) { return IsGrowingKind(e.horizontal); });
}

bool CDlgResizer::IsFixedHeight() const
{
    return std::none_of(m_entries.begin(), m_entries.end(), [](const SEntry& e) { return IsGrowingKind(e.vertical); });
}

STrackSizes ComputeTrackSizes(const CDlgResizer& resizer, const plat::gdi::Size& initial)
{
    STrackSizes sizes;
    const plat::gdi::Size extra = resizer.GetMinExtra();
    sizes.minimum = {initial.Width + extra.Width, initial.Height + extra.Height};
    // Without a growing control the initial width is both limits, replacing the extra added above.
    if (resizer.IsFixedWidth())
        sizes.minimum.Width = sizes.maximum.Width = initial.Width;
    if (resizer.IsFixedHeight())
        sizes.minimum.Height = sizes.maximum.Height = initial.Height;
    return sizes;
}

} // namespace mfcx
