// The in-memory description of a dialog that has no resource (the error
// dialog, the support message): header, title, font and one item per
// control, each with its control anchor. The dialog window is made straight
// from the built description (mfcx/DynamicDialog.h); styles keep the
// system's numbers, which the dialog turns into the toolkit's controls.
#pragma once

#include <mfcx/DlgResizer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mfcx {

namespace dlgstyle {
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kVScroll = 0x00200000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kDefPushButton = 0x0001;
constexpr uint32_t kAutoRadioButton = 0x0009;
constexpr uint32_t kButtonTypeMask = 0x000F;
constexpr uint32_t kMultiLine = 0x2000;      // of a button
constexpr uint32_t kStaticCenter = 0x0001;
constexpr uint32_t kStaticRight = 0x0002;
constexpr uint32_t kStaticTypeMask = 0x001F;
constexpr uint32_t kStaticIcon = 0x0003;
constexpr uint32_t kStaticEtchedHorizontal = 0x0010;
constexpr uint32_t kStaticCenterImage = 0x0200;
constexpr uint32_t kEditMultiLine = 0x0004;
constexpr uint32_t kEditReadOnly = 0x0800;
// WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS.
constexpr uint32_t kDefaultDialogStyle = 0x80C800C8;
} // namespace dlgstyle

constexpr uint16_t kButtonAtom = 0x0080;
constexpr uint16_t kStaticAtom = 0x0082;

class CDynamicDialogTemplate {
public:
    struct CItem {
        std::wstring text;
        uint16_t classAtom = 0;     // kButtonAtom, kStaticAtom, or 0: by name
        std::wstring className;
        int32_t controlId = 0;
        int32_t horizontal = 0;
        int32_t vertical = 0;
        uint32_t helpId = 0;
        uint32_t exStyle = 0;
        uint32_t style = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
        uint32_t id = 0;                       // 16-bit control id
    };
    // What a build gives: the header and the items, frozen.
    struct SBuilt {
        uint32_t style = dlgstyle::kDefaultDialogStyle;
        uint32_t exStyle = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0;
        uint16_t pointSize = 8;
        uint16_t weight = 400;
        uint8_t italic = 0;
        uint8_t charset = 1;
        std::wstring title;
        std::wstring typeface;
        std::vector<CItem> items;
    };

    CDynamicDialogTemplate(int16_t x, int16_t y, int16_t cx, int16_t cy);

    void SetTitle(const std::wstring& title);
    void SetStyle(uint32_t style, uint32_t exStyle = 0);
    void SetFont(uint16_t pointSize, const std::wstring& typeface);

    void AddButton(const std::wstring& text, int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                   int32_t horizontal, int32_t vertical, bool continueGroup = false, bool multiLine = false);
    void AddDefaultButton(const std::wstring& text, int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                          int32_t horizontal, int32_t vertical, bool continueGroup = false, bool multiLine = false);
    void AddIcon(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t horizontal, int32_t vertical);
    void AddStatic(const std::wstring& text, int32_t id, uint32_t style, uint32_t exStyle, int16_t x, int16_t y,
                   int16_t cx, int16_t cy, int32_t horizontal, int32_t vertical);
    void AddText(const std::wstring& text, int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                 int32_t horizontal, int32_t vertical);
    void AddItem(const std::wstring& text, int32_t id, const std::wstring& className, uint32_t style, int16_t x,
                 int16_t y, int16_t cx, int16_t cy, int32_t horizontal, int32_t vertical);

    // The built description: made only when none is kept, so repeated calls
    // give the same one until another item is added.
    std::shared_ptr<const SBuilt> BuildTemplate() const;
    // One anchor row per item, in item order.
    std::vector<SAnchorRow> GetAnchorRows() const;
    const std::vector<CItem>& GetItems() const { return m_items; }

private:
    void Append(CItem item);

    SBuilt m_header;
    std::vector<CItem> m_items;
    mutable std::shared_ptr<const SBuilt> m_built;
};

} // namespace mfcx
