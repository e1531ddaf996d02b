/*
 * Builds a dialog template in memory from a header and a list of control items. The Add methods
 * fill an item through MakeItem and hand it to Append, and BuildTemplate copies header and items
 * into a shared snapshot. The snapshot is cached in m_built; the setters and Append drop it so
 * that the next build sees the change, while pointers already handed out keep the old content.
 * GetAnchorRows lists the resizing kinds of the same items.
 */
#include <mfcx/DynamicDialogTemplate.h>

namespace mfcx {

using namespace dlgstyle;

CDynamicDialogTemplate::CDynamicDialogTemplate(int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    m_header.x = x;
    m_header.y = y;
    m_header.cx = cx;
    m_header.cy = cy;
    m_header.typeface = L"MS Shell Dlg";
}

void CDynamicDialogTemplate::SetTitle(const std::wstring& title)
{
    m_header.title = title;
    m_built.reset();
}

void CDynamicDialogTemplate::SetStyle(uint32_t style, uint32_t exStyle)
{
    m_header.style = style;
    m_header.exStyle = exStyle;
    m_built.reset();
}

void CDynamicDialogTemplate::SetFont(uint16_t pointSize, const std::wstring& typeface)
{
    m_header.pointSize = pointSize;
    m_header.typeface = typeface;
    m_built.reset();
}

void CDynamicDialogTemplate::Append(CItem item)
{
    item.style |= kChild | kVisible;
    // The template id holds the low 16 bits only: a controlId of -1 becomes 65535 here, while
    // controlId keeps the full value that GetAnchorRows reports.
    item.id = uint32_t(uint16_t(item.controlId));
    m_items.push_back(std::move(item));
    m_built.reset();
}

namespace {

CDynamicDialogTemplate::CItem MakeItem(const std::wstring& text, uint16_t atom, int32_t id, uint32_t style,
                                       int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t horizontal,
                                       int32_t vertical)
{
    CDynamicDialogTemplate::CItem item;
    item.text = text;
    item.classAtom = atom;
    item.controlId = id;
    item.horizontal = horizontal;
    item.vertical = vertical;
    // Items of a predefined class get a tab stop, statics included. With atom 0 the caller must
    // pass kTabStop in the style if it is wanted.
    item.style = style | (atom ? kTabStop : 0);
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// A button opens a new group unless told to continue one, so in a row of related buttons the first
// passes false for continueGroup and the others true.
uint32_t ButtonStyle(bool continueGroup, bool multiLine)
{
    return (multiLine ? kMultiLine : 0) | (continueGroup ? 0 : kGroup);
}

} // namespace

void CDynamicDialogTemplate::AddButton(const std::wstring& text, int32_t id, int16_t x, int16_t y, int16_t cx,
                                       int16_t cy, int32_t horizontal, int32_t vertical, bool continueGroup,
                                       bool multiLine)
{
    Append(MakeItem(text, kButtonAtom, id, ButtonStyle(continueGroup, multiLine), x, y, cx, cy, horizontal,
                    vertical));
}

void CDynamicDialogTemplate::AddDefaultButton(const std::wstring& text, int32_t id, int16_t x, int16_t y,
                                              int16_t cx, int16_t cy, int32_t horizontal, int32_t vertical,
                                              bool continueGroup, bool multiLine)
{
    Append(MakeItem(text, kButtonAtom, id, ButtonStyle(continueGroup, multiLine) | kDefPushButton, x, y, cx, cy,
                    horizontal, vertical));
}

void CDynamicDialogTemplate::AddIcon(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t horizontal,
                                     int32_t vertical)
{
    Append(MakeItem(std::wstring(), kStaticAtom, id, kStaticIcon | kStaticCenterImage, x, y, cx, cy, horizontal,
                    vertical));
}

void CDynamicDialogTemplate::AddStatic(const std::wstring& text, int32_t id, uint32_t style, uint32_t exStyle,
                                       int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t horizontal,
                                       int32_t vertical)
{
    CItem item = MakeItem(text, kStaticAtom, id, style, x, y, cx, cy, horizontal, vertical);
    // MakeItem takes no extended style, so it is set here, before Append takes the item over.
    item.exStyle = exStyle;
    Append(std::move(item));
}

void CDynamicDialogTemplate::AddText(const std::wstring& text, int32_t id, int16_t x, int16_t y, int16_t cx,
                                     int16_t cy, int32_t horizontal, int32_t vertical)
{
    Append(MakeItem(text, kStaticAtom, id, 0, x, y, cx, cy, horizontal, vertical));
}

void CDynamicDialogTemplate::AddItem(const std::wstring& text, int32_t id, const std::wstring& className,
                                     uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                     int32_t horizontal, int32_t vertical)
{
    // Atom 0 leaves the class to be given by name in the next line.
    CItem item = MakeItem(text, 0, id, style, x, y, cx, cy, horizontal, vertical);
    item.className = className;
    Append(std::move(item));
}

std::shared_ptr<const CDynamicDialogTemplate::SBuilt> CDynamicDialogTemplate::BuildTemplate() const
{
    // Repeated calls with no change in between return the same pointer.
    if (!m_built) {
        auto built = std::make_shared<SBuilt>(m_header);
        // A copy, so that a later Append does not reach into a snapshot a caller still holds.
        built->items = m_items;
        m_built = std::move(built);
    }
    return m_built;
}

// One row per item in the order of adding; repeated ids are kept as they are.
std::vector<SAnchorRow> CDynamicDialogTemplate::GetAnchorRows() const
{
    std::vector<SAnchorRow> rows;
    rows.reserve(m_items.size());
    for (const CItem& item : m_items)
        rows.push_back({item.controlId, item.horizontal, item.vertical});
    return rows;
}

} // namespace mfcx
