// A walk over the pixels of a picture, row by row from the top-left, as the
// colour quantiser consumes them. Next is called before the first pixel and
// answers false once past the last; Pixel gives the colour (a COLORREF) at
// the current position. Used only by reference, never deleted through the
// base.
#pragma once

#include <cstdint>

namespace gdix {

class CPixelIterator {
public:
    virtual uint32_t Pixel() = 0;
    virtual bool Next() = 0;

protected:
    CPixelIterator() = default;
    CPixelIterator(const CPixelIterator&) = default;
    CPixelIterator& operator=(const CPixelIterator&) = default;
    ~CPixelIterator() = default;
};

// Over a source with GetWidth, GetHeight and GetPixel(x, y) (not owned);
// width and height must be at least 1.
template <class T>
class CPixelIteratorConcrete final : public CPixelIterator {
public:
    explicit CPixelIteratorConcrete(const T& source)
        : m_source(&source), m_width(source.GetWidth()), m_height(source.GetHeight())
    {
    }

    uint32_t Pixel() override { return m_source->GetPixel(m_x, m_y); }

    bool Next() override
    {
        if (++m_x < m_width)
            return true;
        m_x = 0;
        ++m_y;
        return uint32_t(m_y) < uint32_t(m_height);
    }

private:
    const T* m_source;
    int32_t m_x = -1;
    int32_t m_y = 0;
    int32_t m_width;
    int32_t m_height;
};

} // namespace gdix
