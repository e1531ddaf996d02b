/*
 * Gives drawing code one cairo surface behind five kinds of target: a plain image, the caller's
 * own pixels, a Bitmap, a PNG file or a PDF file. The creating functions check the size and return
 * null on refusal. Drawing collects on the surface; Flush carries it back to a Bitmap, and Close
 * also finishes the file. The destructor closes too, but its result is lost, so a caller who cares
 * about write errors must call Close.
 */
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/HandleTable.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

namespace plat::gdi {

namespace {

// A new cairo image starts as zeros, which is black in this format, so it is painted white first.
cairo_surface_t* WhiteImage(int width, int height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

} // namespace

DeviceContext::DeviceContext(Kind kind, cairo_surface_t* surface, int width, int height)
    : m_kind(kind), m_surface(surface), m_width(width), m_height(height) {}

DeviceContext::~DeviceContext()
{
    Close();
    detail::ReleaseHandle(m_handle);
    cairo_surface_destroy(m_surface);
}

std::unique_ptr<DeviceContext> DeviceContext::CreateImage(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    return std::unique_ptr<DeviceContext>(new DeviceContext(Kind::Image, WhiteImage(width, height), width, height));
}

// Draws straight into the caller's memory, which is not copied and must outlive the context. Each
// pixel takes 4 bytes, so a width of 100 needs a stride of at least 400.
std::unique_ptr<DeviceContext> DeviceContext::ForPixels(void* pixels, int width, int height, int stride)
{
    if (!pixels || width <= 0 || height <= 0 || width > 32767 || height > 32767 || stride % 4 != 0 ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width))
        return nullptr;
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::unique_ptr<DeviceContext>(new DeviceContext(Kind::Image, s, width, height));
}

// Drawing goes to a copy of the bitmap and appears in it only after Flush or Close. The context
// keeps a plain pointer, so the bitmap must still exist when the context is closed or destroyed.
std::unique_ptr<DeviceContext> DeviceContext::ForBitmap(Bitmap& bitmap)
{
    if (bitmap.Width() <= 0)
        return nullptr;
    std::unique_ptr<DeviceContext> dc(
        new DeviceContext(Kind::Bitmap, bitmap.ToCairoSurface(), bitmap.Width(), bitmap.Height()));
    dc->m_bitmap = &bitmap;
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::CreatePng(const std::string& utf8Path, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext(Kind::PngFile, WhiteImage(width, height), width, height));
    dc->m_path = utf8Path;
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::CreatePdf(const std::string& utf8Path, double widthPoints, double heightPoints)
{
    // Written as a negated condition so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(widthPoints > 0 && heightPoints > 0 && widthPoints <= 14400 && heightPoints <= 14400))
        return nullptr;
    cairo_surface_t* s = cairo_pdf_surface_create(utf8Path.c_str(), widthPoints, heightPoints);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::PdfFile, s, int(widthPoints + 0.5), int(heightPoints + 0.5)));
}

Status DeviceContext::EndPage()
{
    if (m_closed)
        return Status::WrongState;
    if (m_kind == Kind::PdfFile) {
        cairo_t* cr = cairo_create(m_surface);
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    return Status::Ok;
}

Status DeviceContext::Flush()
{
    if (m_closed)
        return Status::WrongState;
    cairo_surface_flush(m_surface);
    if (m_bitmap)
        m_bitmap->FromCairoSurface(m_surface);
    return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS ? Status::Ok : Status::GenericError;
}

// Flush comes before m_closed is set, because it refuses a closed context. A second call does
// nothing and returns Ok, even when the first reported an error.
Status DeviceContext::Close()
{
    if (m_closed)
        return Status::Ok;
    Status st = Flush();
    if (m_kind == Kind::PngFile && cairo_surface_write_to_png(m_surface, m_path.c_str()) != CAIRO_STATUS_SUCCESS)
        st = Status::Win32Error;
    if (m_kind == Kind::PdfFile) {
        // Finishing writes out the rest of the document, so the status is read only afterwards.
        cairo_surface_finish(m_surface);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            st = Status::Win32Error;
    }
    m_closed = true;
    return st;
}

// Returns an opaque copy, or null for a PDF, which has no pixels to read. A Bitmap's surface is
// premultiplied and has to be converted; the others already hold 32-bit pixels that Rgb32 can take
// row by row.
std::unique_ptr<Bitmap> DeviceContext::Snapshot() const
{
    if (m_kind == Kind::PdfFile)
        return nullptr;
    cairo_surface_flush(m_surface);
    auto bmp = std::make_unique<Bitmap>(m_width, m_height, PixelFormat::Rgb32);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    if (m_kind == Kind::Bitmap) {
        bmp->FromCairoSurface(m_surface);
        return bmp;
    }
    for (int y = 0; y < m_height; ++y)
        std::memcpy(bmp->Row(y), data + size_t(y) * size_t(stride), size_t(m_width) * 4);
    return bmp;
}

// Registers on the first request and then repeats the same handle; 0 stands for not registered
// yet.
uint32_t DeviceContext::GetHandle()
{
    if (!m_handle)
        m_handle = detail::RegisterHandle(this, detail::HandleKind::DeviceContext);
    return m_handle;
}

DeviceContext* DeviceContext::FromHandle(uint32_t handle)
{
    return static_cast<DeviceContext*>(detail::FindHandle(handle, detail::HandleKind::DeviceContext));
}

} // namespace plat::gdi
