// A picture decoded from encoded image bytes held in memory (the pictures of
// the feature pages), which can report its size and be drawn scaled into a
// rectangle. Copies share the picture. A failure of the drawing surface while
// decoding is kept with the picture and raised as "GDI+ Error" when the
// wrapper is copied, which construction itself does, so bad bytes fail at
// once.
#pragma once

#include <plat/gdi/Bitmap.h>

#include <cstdint>
#include <memory>

namespace plat::gdi { class Graphics; }

namespace gdix {

class CBitmap {
public:
    // No bytes (a length of 0 or below) give a wrapper without a picture.
    CBitmap(const void* data, int32_t length);
    CBitmap(const CBitmap& other);
    CBitmap& operator=(const CBitmap&) = default;

    bool HasImage() const { return m_holder != nullptr; }
    // Draws the picture scaled into the rectangle; without a picture nothing
    // is drawn. A failure stays in the graphics object's last status.
    void Draw(plat::gdi::Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Pixel sizes; "CBitmap not initialised" without a picture.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

private:
    struct CImageHolder {
        std::unique_ptr<plat::gdi::Bitmap> image;
        plat::gdi::Status status = plat::gdi::Status::Ok;
    };
    std::shared_ptr<CImageHolder> m_holder;
};

} // namespace gdix
