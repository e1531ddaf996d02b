#include "pages/MoonPicture.h"

#include "pages/HtmlFragments.h"
#include "pages/HtmlPresentation.h"
#include "pages/PageText.h"

#include <pvc/SunMoon.h>
#include <qvx/HtmlText.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Matrix.h>

#include <cmath>

namespace s57 {

namespace {

// The canvas is this much larger than the disc picture each way.
constexpr float kMoonCanvasScale = 1.2f;
constexpr plat::gdi::ARGB kMoonBackground = 0xFF000000;
// The unlit part: black that lets a little of the disc through.
constexpr plat::gdi::ARGB kMoonShadow = 0xC8000000;
// A terminator flatter than this is drawn as the straight diameter.
constexpr float kMoonFlatTerminator = 1e-3f;

// The shadow about the moon's centre (y down, angles clockwise from the x
// axis): the lit part lies between the terminator half-ellipse and the lower
// limb; everything else inside the frame around the disc is shaded, the
// frame's own turning undoing the lit part's under the winding rule.
plat::gdi::GraphicsPath MoonShadowPath(float w, float h, double k)
{
  using plat::gdi::PointF;
  using plat::gdi::RectF;
  plat::gdi::GraphicsPath path(plat::gdi::FillMode::Winding);
  const float d = w / 2;
  const float e = static_cast<float>(std::fabs(2.0 * h * (k - 0.5)));
  if (e < kMoonFlatTerminator)
    path.AddLine(PointF{-d, 0}, PointF{d, 0});
  else if (k > 0.5)
    path.AddArc(RectF{-d, -e / 2, w, e}, 180, 180);
  else
    path.AddArc(RectF{-d, -e / 2, w, e}, 180, -180);
  const PointF frame[] = {{-d, 0}, {-w, 0}, {-w, h}, {w, h}, {w, -h}, {-w, -h}, {-w, 0}, {d, 0}};
  path.AddLines(frame, 8);
  path.AddArc(RectF{-d, -h / 2, w, h}, 0, 180);
  path.CloseFigure();
  return path;
}

}  // namespace

std::shared_ptr<plat::gdi::Bitmap> DrawMoonPicture(double litFraction, double brightLimb, double parallacticAngle)
{
  const SPageResource disc = MoonPictureBitmap();
  plat::gdi::Status status{};
  const std::unique_ptr<plat::gdi::Bitmap> moon = plat::gdi::Bitmap::FromEncoded(disc.data, disc.size, status);
  if (!moon || status != plat::gdi::Status::Ok) return {};
  const float w = static_cast<float>(moon->Width()), h = static_cast<float>(moon->Height());
  const int width = static_cast<int>(std::lround(kMoonCanvasScale * w));
  const int height = static_cast<int>(std::lround(kMoonCanvasScale * h));
  auto canvas = std::make_shared<plat::gdi::Bitmap>(width, height, plat::gdi::PixelFormat::Argb32);
  if (canvas->GetStatus() != plat::gdi::Status::Ok) return {};
  const float cx = width / 2.0f, cy = height / 2.0f;

  plat::gdi::GraphicsPath shadow = MoonShadowPath(w, h, litFraction);
  plat::gdi::Matrix place;
  place.Rotate(static_cast<float>(180.0 - brightLimb));
  place.Translate(cx, cy, plat::gdi::MatrixOrder::Append);
  shadow.Transform(place);
  {
    plat::gdi::Graphics g(*canvas);
    g.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    g.SetPageUnit(plat::gdi::Unit::Pixel);
    g.SetInterpolationMode(plat::gdi::InterpolationMode::HighQuality);
    g.Clear(kMoonBackground);
    // The sky turns the picture about its centre by the parallactic angle.
    g.TranslateTransform(cx, cy);
    g.RotateTransform(static_cast<float>(parallacticAngle));
    g.TranslateTransform(-cx, -cy);
    g.DrawImage(*moon, plat::gdi::RectF{(width - w) / 2, (height - h) / 2, w, h});
    g.FillPath(plat::gdi::SolidBrush(kMoonShadow), shadow);
  }
  return canvas;
}

std::shared_ptr<plat::gdi::Bitmap> DrawMoonPicture(const pvc::CDateTime& time, const pvc::CGeoPoint& position)
{
  const pvc::CMoonPosition moon(time);
  const pvc::SIllumination lit = moon.Illumination();
  return DrawMoonPicture(lit.fraction, lit.brightLimb, moon.ParallacticAngle(position));
}

std::wstring CHtmlPresentation::MoonPictureParagraph()
{
  if (m_pickTime.IsNull() || m_position.IsUndefined() || m_temporaryFolder.IsEmpty()) return {};
  const std::shared_ptr<plat::gdi::Bitmap> picture = DrawMoonPicture(m_pickTime, pvc::CGeoPoint(m_position));
  if (!picture) return {};
  const std::wstring path = TemporaryFile(m_pickTime.ToDebugText() + L" " + m_position.ToText(), L".jpg");
  // Written every time; a file that cannot be written still gets its
  // element, as a missing picture would.
  picture->SaveJpeg(plat::text::ToUtf8(path));
  return L"<img src='" + EscapeHtml(FileUrl(path)) + L"'><br />";
}

}  // namespace s57
