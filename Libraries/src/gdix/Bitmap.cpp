#include <gdix/Bitmap.h>

#include <env/Exception.h>
#include <gdix/StatusEnum.h>
#include <plat/gdi/Graphics.h>

using plat::gdi::Status;

namespace gdix {

namespace {

const wchar_t* const kBitmapSource = L"Bitmap.cpp";
constexpr int WidthLine = 191;
constexpr int HeightLine = 200;

} // namespace

CBitmap::CBitmap(const void* data, int32_t length)
{
    if (length <= 0 || data == nullptr)
        return;
    auto holder = std::make_shared<CImageHolder>();
    holder->image = plat::gdi::Bitmap::FromEncoded(data, size_t(length), holder->status);
    if (holder->image) {
        // Two half turns leave the picture as it was; kept so a picture that
        // cannot be turned fails here, as everywhere else the system decodes.
        for (int i = 0; i < 2; ++i) {
            const Status s = holder->image->RotateFlip(plat::gdi::RotateFlipType::Rotate180FlipNone);
            if (s != Status::Ok)
                holder->status = s;
        }
    } else if (holder->status == Status::Ok) {
        holder->status = Status::GenericError;
    }
    m_holder = std::move(holder);
    // Raises a failed decoding now.
    CBitmap check(*this);
}

CBitmap::CBitmap(const CBitmap& other) : m_holder(other.m_holder)
{
    if (m_holder) {
        const Status s = m_holder->status;
        m_holder->status = Status::Ok;
        CheckStatus(s);
    }
}

void CBitmap::Draw(plat::gdi::Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (m_holder && m_holder->image)
        graphics.DrawImage(*m_holder->image, x, y, width, height);
}

uint32_t CBitmap::GetWidth() const
{
    if (!m_holder)
        throw env::CExceptionUser(L"CBitmap not initialised", L"Contact quarvane", kBitmapSource, WidthLine);
    if (!m_holder->image) {
        m_holder->status = Status::InvalidParameter;
        return 0;
    }
    return uint32_t(m_holder->image->Width());
}

uint32_t CBitmap::GetHeight() const
{
    if (!m_holder)
        throw env::CExceptionUser(L"CBitmap not initialised", L"Contact quarvane", kBitmapSource, HeightLine);
    if (!m_holder->image) {
        m_holder->status = Status::InvalidParameter;
        return 0;
    }
    return uint32_t(m_holder->image->Height());
}

} // namespace gdix
