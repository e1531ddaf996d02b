// Device contexts of the drawing surface: where drawing lands. A context is
// an in-memory image, a bitmap selected for drawing, a PNG file written when
// the context closes, or the pages of a PDF document (the printer). A context
// that has to cross the component boundary as a 32-bit value is registered in
// the process-wide handle table and travels as its handle: an index with a
// generation count, never an address, so a stale or forged handle finds
// nothing.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace plat::gdi {

class DeviceContext {
public:
    enum class Kind { Image, Bitmap, PngFile, PdfFile };

    // A 32-bit RGB image, cleared to white.
    static std::unique_ptr<DeviceContext> CreateImage(int width, int height);
    // An image context over pixels the caller owns and keeps while the
    // context lives: 32-bit 0x00RRGGBB pixels, rows top-down, stride bytes
    // apart (a multiple of 4, at least 4 × width). Drawing lands in them
    // directly; they are not cleared. Null for a size or stride it cannot take.
    static std::unique_ptr<DeviceContext> ForPixels(void* pixels, int width, int height, int stride);
    // Drawing lands in the bitmap when the context is flushed or closed.
    static std::unique_ptr<DeviceContext> ForBitmap(Bitmap& bitmap);
    // A white image written to the file as PNG when the context closes.
    static std::unique_ptr<DeviceContext> CreatePng(const std::string& utf8Path, int width, int height);
    // A PDF document of pages of the size in points (1/72 inch).
    static std::unique_ptr<DeviceContext> CreatePdf(const std::string& utf8Path, double widthPoints, double heightPoints);

    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsPrinting() const { return m_kind == Kind::PdfFile; }
    // Device units: pixels, or points for PDF pages.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Device units per inch (96 for images, 72 for PDF pages).
    double Dpi() const { return m_kind == Kind::PdfFile ? 72.0 : 96.0; }
    cairo_surface_t* Surface() const { return m_surface; }

    // PDF: ends the page and starts the next. Images: nothing.
    Status EndPage();
    // Writes drawing into the selected bitmap.
    Status Flush();
    // Flushes, writes the PNG or finishes the PDF; later drawing is refused.
    Status Close();
    bool IsClosed() const { return m_closed; }

    // A copy of an image context's pixels (32-bit RGB).
    std::unique_ptr<Bitmap> Snapshot() const;

    // The logical palette selected into the context (see Palette.h).
    const class LogicalPalette* m_palette = nullptr;
    bool m_backgroundPalette = false;

    // The context's handle (HandleTable.h), registering it on first use;
    // unregistered when the context is destroyed.
    uint32_t GetHandle();
    static DeviceContext* FromHandle(uint32_t handle);

private:
    DeviceContext(Kind kind, cairo_surface_t* surface, int width, int height);

    Kind m_kind;
    cairo_surface_t* m_surface;
    int m_width;
    int m_height;
    Bitmap* m_bitmap = nullptr;
    std::string m_path;
    bool m_closed = false;
    uint32_t m_handle = 0;
};

} // namespace plat::gdi
