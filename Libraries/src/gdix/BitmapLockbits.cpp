#include <gdix/BitmapLockbits.h>

#include <gdix/StatusEnum.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <utility>

namespace gdix {

namespace {

const wchar_t* const kBitmapLockbitsSource = L"BitmapLockbits.cpp";
constexpr int LoadingImageLine = 37;
constexpr int LockingImageLine = 42;
constexpr int ConstructNotInitialisedLine = 30;
constexpr int WidthNotInitialisedLine = 94;
constexpr int HeightNotInitialisedLine = 104;

[[noreturn]] void ThrowNotInitialised(int line)
{
    throw env::CExceptionUser(L"CBitmapLockbits not initialised", L"Contact quarvane", kBitmapLockbitsSource, line);
}

} // namespace

CBitmapLockbits::CBitmapLockbits(std::shared_ptr<plat::gdi::Bitmap> bitmap, plat::gdi::PixelFormat format)
    : m_bitmap(std::move(bitmap))
{
    if (!m_bitmap)
        ThrowNotInitialised(ConstructNotInitialisedLine);
    Lock(format);
}

void CBitmapLockbits::Lock(plat::gdi::PixelFormat format)
{
    {
        env::CContextScope scope(L"Loading image", L"", kBitmapLockbitsSource, LoadingImageLine);
        CheckStatus(m_bitmap->TakeStatus());
    }
    env::CContextScope scope(L"Locking image information for fast retrieval", L"", kBitmapLockbitsSource,
                             LockingImageLine);
    auto lock = std::make_shared<plat::gdi::BitmapData>();
    const plat::gdi::Rect whole {0, 0, m_bitmap->Width(), m_bitmap->Height()};
    CheckStatus(m_bitmap->LockBits(whole, plat::gdi::ImageLockMode::Read, format, *lock));
    m_lock = std::move(lock);
    m_scan0 = m_lock->Scan0;
    m_wordsPerRow = size_t(m_lock->Stride) / 4;
}

void CBitmapLockbits::Release()
{
    // Unlocking fails only when the lock is gone already; the status is kept
    // on the bitmap, never raised from here.
    if (m_lock && m_lock.use_count() == 1 && m_bitmap) {
        const plat::gdi::Status status = m_bitmap->UnlockBits(*m_lock);
        if (status != plat::gdi::Status::Ok)
            m_bitmap->SetStatus(status);
    }
    m_lock.reset();
    m_bitmap.reset();
    m_scan0 = nullptr;
    m_wordsPerRow = 0;
}

CBitmapLockbits& CBitmapLockbits::operator=(const CBitmapLockbits& other)
{
    if (this != &other && m_lock != other.m_lock) {
        Release();
        m_bitmap = other.m_bitmap;
        m_lock = other.m_lock;
        m_scan0 = other.m_scan0;
        m_wordsPerRow = other.m_wordsPerRow;
    }
    return *this;
}

CBitmapLockbits::~CBitmapLockbits()
{
    Release();
}

int32_t CBitmapLockbits::GetWidth() const
{
    if (!m_bitmap)
        ThrowNotInitialised(WidthNotInitialisedLine);
    return m_bitmap->Width();
}

int32_t CBitmapLockbits::GetHeight() const
{
    if (!m_bitmap)
        ThrowNotInitialised(HeightNotInitialisedLine);
    return m_bitmap->Height();
}

} // namespace gdix
