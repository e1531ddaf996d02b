// Brushes of the drawing surface: a solid colour, or a texture that repeats a
// bitmap across the plane (with its own transform, as pattern fills need).
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Matrix.h>

#include <memory>

namespace plat::gdi {

class Brush {
public:
    virtual ~Brush() = default;
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

protected:
    Brush() = default;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB colour) : m_colour(colour) {}
    ARGB GetColor() const { return m_colour; }
    void SetColor(ARGB colour) { m_colour = colour; }

private:
    ARGB m_colour;
};

// Repeats the bitmap; the brush keeps its own copy of the bitmap's pixels
// so the source may change or go afterwards.
class TextureBrush : public Brush {
public:
    explicit TextureBrush(const Bitmap& image) : m_image(std::make_shared<Bitmap>(image)) {}
    const Bitmap& GetImage() const { return *m_image; }
    const Matrix& GetTransform() const { return m_transform; }
    void SetTransform(const Matrix& m) { m_transform = m; }
    void TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend) { m_transform.Translate(dx, dy, order); }
    void ResetTransform() { m_transform.Reset(); }

private:
    std::shared_ptr<Bitmap> m_image;
    Matrix m_transform;
};

} // namespace plat::gdi
