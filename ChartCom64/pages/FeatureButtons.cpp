// The small picture buttons of the feature paragraphs: the highlight button
// that shows what was drawn under the pick, and the buttons that show the
// S-52 viewing group and text group of a feature. Each picture is drawn once
// into a temporary JPEG file of the presentation and shared by every page.
//
// Pages refer to the pictures by file URL, and a button's command carries
// the record's node argument inside a script string inside an attribute:
// both are escaped for where they stand.
#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "preslib/PresentationLibraries.h"
#include "preslib/Symbology.h"

#include <gdix/DibSectionBitmap.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <iterator>

namespace s57 {

namespace {

constexpr int kButtonSize = 16;
constexpr int kButtonJpegQuality = 95;
constexpr int kButtonKindViewingGroup = 4;
constexpr int kButtonKindTextGroup = 5;
// The system window colour, and the brush made of it with alpha 0x60.
constexpr plat::gdi::ARGB kButtonWindowBrush = 0x60FFFFFF;

// The viewing group picture, an eye (16 x 16 RGBA, drawn for these pages):
//   .....kkkkkk.....     k outline #203060, w white,
//   ...kkwwwwwwkk...     b iris #3070C0, p pupil black,
//   ..kwwwbbbbwwwk..     . transparent; rows 0-2 and
//   .kwwwbbppbbwwwk.     13-15 are empty.
//   kwwwwbppppbwwwwk
//   kwwwwbppppbwwwwk (and the top half mirrored below)
constexpr unsigned char kViewingGroupPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0xF3, 0xFF,
    0x61, 0x00, 0x00, 0x00, 0x43, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x18, 0x9E, 0x40,
    0xC1, 0x20, 0xE1, 0x3F, 0x36, 0x4C, 0xB4, 0x46, 0x5C, 0x00, 0xAF, 0x41, 0xE8, 0x1A, 0x0D, 0x0A,
    0x0E, 0xA0, 0x60, 0x74, 0x83, 0x88, 0xD2, 0x0C, 0x94, 0x02, 0x63, 0xBC, 0x86, 0x60, 0x73, 0x32,
    0xB2, 0x66, 0x64, 0x43, 0xB0, 0x79, 0x89, 0x72, 0x03, 0x28, 0xF6, 0x02, 0x55, 0x02, 0x91, 0x2A,
    0xD1, 0x48, 0x95, 0x84, 0x34, 0x34, 0x01, 0x00, 0xB3, 0x86, 0x40, 0x80, 0xE3, 0x45, 0xFB, 0x98,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// The text group picture, a letter T beside lines of text (16 x 16 RGBA):
//   a bar of 9 x 2 pixels #203060 at (1,1), its stem of 2 pixels wide from
//   row 3 to row 9 at x 5; lines #3070C0 of 5 pixels at x 10 on rows 5, 7
//   and 9, and of 14 pixels at x 1 on rows 11 and 13; the rest transparent.
constexpr unsigned char kTextGroupPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0xF3, 0xFF,
    0x61, 0x00, 0x00, 0x00, 0x32, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0xA0, 0x06, 0x50,
    0x30, 0x48, 0xF8, 0x4F, 0x08, 0xD3, 0xD6, 0x00, 0x5C, 0x06, 0x52, 0xEC, 0x25, 0xAA, 0x1A, 0x60,
    0x50, 0x70, 0xE0, 0x3F, 0x3A, 0x1E, 0x75, 0xC1, 0x81, 0xFF, 0x0C, 0x54, 0x03, 0xD8, 0x4C, 0x27,
    0x06, 0x0F, 0x27, 0x17, 0x50, 0x02, 0x00, 0x6F, 0x8D, 0x9B, 0xD6, 0x54, 0xC1, 0xF8, 0xBA, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// The highlight button's kind by the record's drawn primitive: 0 none, 1
// area, 2 line, 3 point (and any other value).
int HighlightButtonKind(int32_t drawnPrimitive)
{
  switch (drawnPrimitive) {
  case 0: return 0;
  case 3: return 1;
  case 2: return 2;
  default: return 3;
  }
}

// The shape a highlight picture shows: 1 point, 2 line, 3 area, 4 sounding.
void DrawHighlightShape(plat::gdi::Graphics& graphics, int shape, plat::gdi::ARGB colour)
{
  using plat::gdi::PointF;
  const plat::gdi::Pen pen(colour, 2.0f);
  const plat::gdi::SolidBrush brush(kButtonWindowBrush);
  switch (shape) {
  case 1:
  case 4: {
    const PointF square[] = {{3, 3}, {12, 3}, {12, 12}, {3, 12}};
    graphics.FillPolygon(brush, square, static_cast<int>(std::size(square)));
    graphics.DrawPolygon(pen, square, static_cast<int>(std::size(square)));
    break;
  }
  case 2: graphics.DrawLine(pen, {1, 10}, {13, 4}); break;
  case 3: {
    const PointF pentagon[] = {{1, 1}, {12, 3}, {11, 13}, {7, 9}, {2, 11}};
    graphics.FillPolygon(brush, pentagon, static_cast<int>(std::size(pentagon)));
    graphics.DrawPolygon(pen, pentagon, static_cast<int>(std::size(pentagon)));
    break;
  }
  default: break;
  }
}

void DrawButtonPicture(plat::gdi::Graphics& graphics, const unsigned char* png, size_t size)
{
  plat::gdi::Status status{};
  const std::unique_ptr<plat::gdi::Bitmap> picture = plat::gdi::Bitmap::FromEncoded(png, size, status);
  if (picture) graphics.DrawImage(*picture, 0, 0, kButtonSize, kButtonSize);
}

}  // namespace

std::wstring CHtmlPresentation::ButtonImageFile(int kind, const std::function<void(plat::gdi::Graphics&)>& draw)
{
  std::wstring path = CachedButtonImage(kind);
  // Without a temporary folder there is nowhere to keep a picture: no button.
  if (!path.empty() || m_temporaryFolder.IsEmpty()) return path;
  path = IconFile(kind);
  plat::gdi::Bitmap bitmap(kButtonSize, kButtonSize, plat::gdi::PixelFormat::Argb32);
  {
    plat::gdi::Graphics graphics(bitmap);
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
    graphics.Clear(ButtonFaceColour | 0xFF000000u);
    draw(graphics);
  }
  // A picture that cannot be written leaves the file as it is; the page
  // still names it. A high quality keeps the colours of so small a picture
  // from bleeding.
  bitmap.SaveJpeg(plat::text::ToUtf8(path), kButtonJpegQuality);
  return path;
}

std::wstring CHtmlPresentation::HighlightButton(const CFeature& feature, const SFeatureNode& record, bool show)
{
  if (!show || !m_buttonsEnabled) return {};
  const int kind = HighlightButtonKind(record.drawnPrimitive);
  // The first record of a kind decides its picture: what was drawn, or
  // for a record drawn not at all the feature's own geometry.
  const int shape = record.invisibilityReason != 0 || record.drawnPrimitive == 0
                        ? static_cast<int>(feature.Geometry())
                        : record.drawnPrimitive;
  const uint32_t colour = m_highlightColour;
  const std::wstring path = ButtonImageFile(
      kind, [shape, colour](plat::gdi::Graphics& graphics) { DrawHighlightShape(graphics, shape, colour); });
  if (path.empty()) return {};
  const bool pressed = m_highlighted.count(SHighlightRecord{record.identifier, 0}) != 0;
  return std::wstring(L"&nbsp;&nbsp;&nbsp;<img class=") +
         (pressed ? L"'HighlightButtonPressedFmt'" : L"'HighlightButtonRaisedFmt'") +
         L" title='Click to highlight this feature on the chart' src='" + EscapeHtml(FileUrl(path)) +
         L"' onclick=\"javascript:PressButton(this,'" + EscapeHtml(EscapeScriptString(NodeArgument(record, L""))) +
         L"');\">";
}

int32_t CHtmlPresentation::PortrayalGroup(const CFeature& feature, const SCellIdentifier& key, bool textGroup) const
{
  if (!m_symbolLibraries) return 0;
  std::shared_ptr<CPresentationLibrary> library;
  if (IsAmlProduct(static_cast<uint8_t>(key.productAndUsage >> 8))) library = m_symbolLibraries->GetSecond();
  if (!library) library = m_symbolLibraries->GetBase();
  if (!library) return 0;
  // The table the chart draws the feature from: plain area boundaries
  // unless symbolised ones are chosen, simplified point symbols when chosen.
  const bool variant = feature.Geometry() == FG_Area ? !m_symbolisedAreaBoundaries : m_simplifiedSymbols;
  const CSymbology* entry = LookUpPortrayal(*library, feature, variant);
  if (entry == nullptr) return 0;
  return textGroup ? entry->GetTextGroupForFeature(feature.Attributes()) : entry->GetViewingGroup();
}

std::wstring CHtmlPresentation::GroupButton(const CFeature& feature, const SCellIdentifier& key, bool textGroup)
{
  if (!m_buttonsEnabled) return {};
  const int32_t group = PortrayalGroup(feature, key, textGroup);
  if (group <= 1) return {};
  const std::wstring path =
      textGroup ? ButtonImageFile(kButtonKindTextGroup,
                                  [](plat::gdi::Graphics& graphics) {
                                    DrawButtonPicture(graphics, kTextGroupPicture, sizeof kTextGroupPicture);
                                  })
                : ButtonImageFile(kButtonKindViewingGroup, [](plat::gdi::Graphics& graphics) {
                    DrawButtonPicture(graphics, kViewingGroupPicture, sizeof kViewingGroupPicture);
                  });
  if (path.empty()) return {};
  const wchar_t* title = textGroup ? L"Click to display the text group for this feature"
                                   : L"Click to display the viewing group for this feature";
  const wchar_t* command = textGroup ? L"showtextgroup:" : L"showviewinggroup:";
  return std::wstring(L"&nbsp;<img class=HighlightButtonRaisedFmt title='") + title + L"' src='" +
         EscapeHtml(FileUrl(path)) + L"' onclick=\"javascript:ClickButton(this,'" + command +
         std::to_wstring(group) + L"');\">";
}

std::wstring CHtmlPresentation::ViewingGroupButton(const CFeature& feature, const SCellIdentifier& key)
{
  return GroupButton(feature, key, false);
}

std::wstring CHtmlPresentation::TextGroupButton(const CFeature& feature, const SCellIdentifier& key)
{
  return GroupButton(feature, key, true);
}

}  // namespace s57
