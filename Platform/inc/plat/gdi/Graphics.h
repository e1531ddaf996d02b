// The drawing object of the surface, shaped like the GDI+ graphics object the
// drawing code was written against: pens, brushes, paths, polygons with the
// alternate (even-odd) or winding rule, polylines, rectangles, ellipses,
// images, text, world transforms, clip regions and visibility tests,
// anti-aliasing on or off. A failing call keeps its status as the object's
// last status and drawing goes on with the next call.
//
// Pixel convention: pixel (i, j) covers [i, i + 1) x [j, j + 1), so an
// integer rectangle fills exactly its pixels and a one-pixel line is crisp
// when it runs along pixel centres.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Matrix.h>
#include <plat/gdi/Pen.h>
#include <plat/gdi/Region.h>
#include <plat/gdi/Types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace plat::gdi {

enum class SmoothingMode { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };
enum class InterpolationMode {
    Default = 0, LowQuality = 1, HighQuality = 2, Bilinear = 3, Bicubic = 4,
    NearestNeighbor = 5, HighQualityBilinear = 6, HighQualityBicubic = 7
};
enum class TextRenderingHint {
    SystemDefault = 0, SingleBitPerPixelGridFit = 1, SingleBitPerPixel = 2,
    AntiAliasGridFit = 3, AntiAlias = 4, ClearTypeGridFit = 5
};
enum class CompositingMode { SourceOver = 0, SourceCopy = 1 };

// A 5 x 5 colour matrix applied to (r, g, b, a, 1) rows of [0, 1] values, as
// image attributes give it; the identity by default.
struct ColorMatrix {
    float m[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
};

class ImageAttributes {
public:
    void SetColorMatrix(const ColorMatrix& m) { m_matrix = m; m_set = true; }
    void ClearColorMatrix() { m_set = false; }
    bool HasColorMatrix() const { return m_set; }
    const ColorMatrix& GetColorMatrix() const { return m_matrix; }

    // Source pixels whose red, green and blue each lie within those of low
    // and high (alpha not compared) are drawn transparent. The key is tested
    // on the source colours, before the colour matrix.
    void SetColorKey(ARGB low, ARGB high) { m_keyLow = low; m_keyHigh = high; m_keySet = true; }
    void ClearColorKey() { m_keySet = false; }
    bool HasColorKey() const { return m_keySet; }
    ARGB GetColorKeyLow() const { return m_keyLow; }
    ARGB GetColorKeyHigh() const { return m_keyHigh; }

private:
    ColorMatrix m_matrix;
    bool m_set = false;
    ARGB m_keyLow = 0;
    ARGB m_keyHigh = 0;
    bool m_keySet = false;
};

using GraphicsState = uint32_t;

// A path's coverage, stroked with a pen, rasterised once onto an
// 8-bit mask in device pixels (transform the identity), to be painted in any
// brush at whole-pixel offsets from where it was made: painted at offset
// (dx, dy) it gives the pixels that drawing the path moved by (dx, dy)
// would give, as long as the path's points move exactly by whole pixels.
// Empty for a path that covers nothing or whose points are not finite.
class PathMask {
public:
    PathMask() = default;
    static PathMask Stroke(const GraphicsPath& path, const Pen& pen, bool antialias);

    bool IsEmpty() const { return !m_surface; }
    // The mask's pixel rectangle where it was made.
    Rect Bounds() const { return m_bounds; }
    // Bytes held.
    size_t ByteSize() const;

private:
    friend class Graphics;
    std::shared_ptr<cairo_surface_t> m_surface;
    Rect m_bounds{};
};

class Graphics {
public:
    explicit Graphics(DeviceContext& dc);
    // Draws into the bitmap; pixels land in it when the object is flushed
    // or destroyed.
    explicit Graphics(Bitmap& bitmap);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The last failing status, reset to Ok by the call.
    Status GetLastStatus();
    Status Flush();

    // Modes.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_compositing; }
    // Pixel and Display are device units; Point, Inch and Millimeter scale
    // by the device's resolution. World is refused.
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const { return m_pageUnit; }

    // World transform.
    Status SetTransform(const Matrix& m);
    Matrix GetTransform() const { return m_world; }
    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateTransform(float degrees, MatrixOrder order = MatrixOrder::Prepend);

    // Clip, given in world coordinates and kept in device coordinates.
    Status SetClip(const RectF& rect, CombineMode mode = CombineMode::Replace);
    Status SetClip(const Rect& rect, CombineMode mode = CombineMode::Replace);
    Status SetClip(const GraphicsPath& path, CombineMode mode = CombineMode::Replace);
    Status SetClip(const Region& region, CombineMode mode = CombineMode::Replace);
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineMode::Intersect); }
    Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineMode::Exclude); }
    Status ResetClip();
    // The clip in world coordinates (infinite without a clip).
    Status GetClip(Region& region) const;
    bool IsClipEmpty() const;
    // Whether the point or some pixel of the rectangle (world coordinates)
    // lies on the surface and in the clip.
    bool IsVisible(PointF p) const;
    bool IsVisible(const RectF& rect) const;
    // The clip's bounds in world coordinates (the surface without a clip).
    RectF GetClipBounds() const;

    // Drawing.
    Status Clear(ARGB colour);
    Status DrawLine(const Pen& pen, PointF a, PointF b);
    Status DrawLines(const Pen& pen, const PointF* points, int count);
    Status DrawPolygon(const Pen& pen, const PointF* points, int count);
    Status DrawRectangle(const Pen& pen, const RectF& rect);
    Status DrawEllipse(const Pen& pen, const RectF& rect);
    Status DrawPath(const Pen& pen, const GraphicsPath& path);
    Status FillRectangle(const Brush& brush, const RectF& rect);
    Status FillPolygon(const Brush& brush, const PointF* points, int count, FillMode mode = FillMode::Alternate);
    Status FillPolygon(const Brush& brush, const Point* points, int count, FillMode mode = FillMode::Alternate);
    Status FillEllipse(const Brush& brush, const RectF& rect);
    Status FillPath(const Brush& brush, const GraphicsPath& path);
    Status FillRegion(const Brush& brush, const Region& region);
    // Paints the brush through the mask moved by whole pixels, within the
    // clip; nothing for an empty mask. Pixel for pixel what drawing its path
    // moved so gives only while PaintsDevicePixels.
    Status PaintMask(const Brush& brush, const PathMask& mask, int dx, int dy);
    // Whether world and page transform together are the identity, in which
    // case a PathMask paints what its path draws.
    bool PaintsDevicePixels() const { return DeviceMatrix().IsIdentity(); }

    // The source rectangle (pixels of the image) scaled into the destination
    // (world units).
    Status DrawImage(const Bitmap& image, const RectF& dest, const RectF& source,
                     const ImageAttributes* attributes = nullptr);
    Status DrawImage(const Bitmap& image, const RectF& dest);
    Status DrawImage(const Bitmap& image, int x, int y, int width, int height);

    // Opaque pixels written straight into the surface's memory, as drawing
    // an opaque width x height image 1:1 at (x, y) would leave them: where
    // the drawing is a whole-pixel translation onto an image surface and the
    // clip is none or whole-pixel rectangles. write(row, first, count, out)
    // gives count pixels (0xFFRRGGBB) of the image's row from its column
    // first; it is called for the rows and columns that land on the surface
    // and in the clip, top row first. NotImplemented when the drawing is not
    // of that kind (nothing is written; the caller draws the image).
    using OpaqueRowWriter = std::function<void(int row, int first, int count, uint32_t* out)>;
    Status WriteOpaqueRows(int x, int y, int width, int height, const OpaqueRowWriter& write);

    // Text in the rectangle (wrapped to its width when it has one, unless
    // the format says no wrap) or at the point, aligned by the format.
    Status DrawString(const std::wstring& text, const Font& font, const RectF& layout,
                      const StringFormat* format, const Brush& brush);
    Status DrawString(const std::wstring& text, const Font& font, PointF origin,
                      const StringFormat* format, const Brush& brush);
    // The box the text would cover, placed as DrawString places it.
    Status MeasureString(const std::wstring& text, const Font& font, const RectF& layout,
                         const StringFormat* format, RectF& box);

    GraphicsState Save();
    Status Restore(GraphicsState state);

    // The device context drawn on.
    DeviceContext& GetDeviceContext() { return *m_dc; }

private:
    struct SavedState;
    template <class F> Status Run(F&& draw);
    bool IsVisibleOnDevice(const RectF& device) const;
    Status Keep(Status s);
    Matrix DeviceMatrix() const;
    void ApplyPen(const Pen& pen);
    void ApplyBrush(const Brush& brush);
    void ApplyAntialias();
    void InvalidateClipMask();
    cairo_surface_t* ClipMask();
    // The device pixels the clip leaves within the surface, kept until the
    // clip changes.
    Rect DeviceClipBounds() const;
    Status Text(const std::wstring& text, const Font& font, const RectF& layout, bool hasRect,
                const StringFormat* format, const Brush* brush, RectF* box);

    std::unique_ptr<DeviceContext> m_ownDc;
    DeviceContext* m_dc = nullptr;
    cairo_t* m_cr = nullptr;
    Status m_lastStatus = Status::Ok;
    SmoothingMode m_smoothing = SmoothingMode::None;
    InterpolationMode m_interpolation = InterpolationMode::Bilinear;
    TextRenderingHint m_textHint = TextRenderingHint::SystemDefault;
    CompositingMode m_compositing = CompositingMode::SourceOver;
    Unit m_pageUnit = Unit::Pixel;
    Matrix m_world;
    std::optional<Region> m_clip;
    cairo_surface_t* m_clipMask = nullptr;
    mutable std::optional<Rect> m_deviceClipBounds;
    std::vector<SavedState> m_states;
    GraphicsState m_nextState = 1;
};

// Lets go of the text library's font map and its caches. Call once at the
// end of a process that drew text, after every drawing object is gone;
// drawing afterwards starts them again.
void ShutdownDrawing();

} // namespace plat::gdi
