// Device contexts over a client's own pixels: drawing through the handle
// lands in the client's buffer (0x00RRGGBB, rows stride bytes apart, the
// bytes between rows untouched), and sizes, strides and handles the layer
// cannot take are refused; a DIB section the layer allocates takes the
// drawing of the context it is selected into and cannot be freed under it.
#include <plat/com/MemoryDC.h>

#include <plat/ComError.h>
#include <plat/gdi/DeviceContext.h>

#include <cairo.h>

#include <gtest/gtest.h>

#include <vector>

namespace memory_dc_test {

using namespace plat::com;

// Fills the rectangle of the context in the colour, as a Draw would.
void FillRect(plat::gdi::DeviceContext& context, double r, double g, double b, int x, int y, int width, int height)
{
    // A new cairo context is made for each call, and destroying it leaves the device context's
    // surface in place. The colour parts run from 0 to 1. Whole-number edges cover whole pixels,
    // so no blended border upsets the exact comparisons.
    cairo_t* cr = cairo_create(context.Surface());
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

TEST(MemoryDC, DrawingThroughTheHandleLandsInTheClientsPixels)
{
    constexpr int kWidth = 5, kHeight = 3, kStride = 8 * 4; // three spare pixels a row
    // Each row takes 32 bytes, or 8 pixels, of which 5 are drawable, so three rows need 24 pixels.
    // The fill value makes any stray write visible, also in the spare pixels.
    std::vector<uint32_t> pixels(size_t(kStride / 4) * kHeight, 0xDEADBEEFu);
    const uint32_t dc = CreateMemoryDC(pixels.data(), kWidth, kHeight, kStride);
    ASSERT_NE(dc, 0u);
    // The SDK finds the context by its handle in the process's table.
    plat::gdi::DeviceContext* context = plat::gdi::DeviceContext::FromHandle(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Width(), kWidth);
    EXPECT_EQ(context->Height(), kHeight);
    EXPECT_EQ(pixels[0], 0xDEADBEEFu) << "the pixels are not cleared";
    FillRect(*context, 1, 0, 0, 1, 1, 2, 1);
    // Cairo may hold drawing back, so the buffer is read directly only after the flush.
    EXPECT_EQ(FlushMemoryDC(dc), S_OK);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kStride / 4; ++x) {
            // The index counts whole strides: the drawn pixels (1,1) and (2,1) are 8 + 1 = 9 and 8
            // + 2 = 10. Inside the row the top byte is masked off, as only the colour counts,
            // which turns 0xDEADBEEF into 0x00ADBEEF. Beyond the row all 32 bits must be
            // unchanged.
            const uint32_t p = pixels[size_t(y) * (kStride / 4) + x];
            if (x >= kWidth)
                EXPECT_EQ(p, 0xDEADBEEFu) << "beyond the row at " << x << "," << y;
            else if (y == 1 && (x == 1 || x == 2))
                EXPECT_EQ(p & 0x00FFFFFFu, 0x00FF0000u) << x << "," << y;
            else
                EXPECT_EQ(p & 0x00FFFFFFu, 0x00ADBEEFu) << "not drawn at " << x << "," << y;
        }
    // The context pointer found above must not be used after this call.
    EXPECT_EQ(DeleteMemoryDC(dc), S_OK);
    EXPECT_EQ(plat::gdi::DeviceContext::FromHandle(dc), nullptr) << "a freed context's handle is stale";
    EXPECT_EQ(DeleteMemoryDC(dc), E_INVALIDARG);
    EXPECT_EQ(FlushMemoryDC(dc), E_INVALIDARG);
}

TEST(MemoryDC, BuffersSizesAndStridesItCannotTakeAreRefused)
{
    std::vector<uint32_t> pixels(64);
    struct Row {
        void* pixels;
        int32_t width, height, stride;
        const char* why;
    };
    // Each row breaks one rule only. A width of 4 needs 16 bytes, so 12 is too short, while 18 is
    // long enough but not a multiple of 4. For the width of 40000, the stride of 160000 is exactly
    // right, so the width alone causes the refusal.
    const Row rows[] = {
        {nullptr, 4, 4, 16, "no pixels"},
        {pixels.data(), 0, 4, 16, "no width"},
        {pixels.data(), 4, -1, 16, "a negative height"},
        {pixels.data(), 4, 4, 12, "a stride shorter than a row"},
        {pixels.data(), 4, 2, 18, "a stride that is no multiple of 4"},
        {pixels.data(), 40000, 1, 160000, "wider than 32767"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CreateMemoryDC(row.pixels, row.width, row.height, row.stride), 0u) << row.why;
    EXPECT_EQ(DeleteMemoryDC(0), E_INVALIDARG);
}

TEST(MemoryDC, ASelectedDibSectionTakesTheDrawingAndIsFreedOnlyOnceDeselected)
{
    constexpr int kWidth = 4, kHeight = 3;
    // The cast is needed because the value, written as unsigned, is above the largest int32_t.
    constexpr int32_t kBusy = int32_t(0x800700AAu);
    void* bits = nullptr;
    const uint32_t section = CreateDIBSection32(kWidth, kHeight, &bits);
    ASSERT_NE(section, 0u);
    ASSERT_NE(bits, nullptr);
    // The section owns these pixels. The pointer serves until DeleteDIBSection succeeds, and
    // deleting the context does not end it.
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i)
        EXPECT_EQ(pixels[i], 0u) << "a new section is cleared, at " << i;

    const uint32_t dc = SelectDIBSection(section);
    ASSERT_NE(dc, 0u);
    EXPECT_NE(dc, section);
    plat::gdi::DeviceContext* context = plat::gdi::DeviceContext::FromHandle(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Width(), kWidth);
    EXPECT_EQ(context->Height(), kHeight);
    EXPECT_EQ(SelectDIBSection(section), 0u) << "selected into one context at a time";
    EXPECT_EQ(DeleteDIBSection(section), kBusy) << "not freed under its context";
    // Handles of one kind name nothing of the other.
    EXPECT_EQ(DeleteDIBSection(dc), E_INVALIDARG);
    EXPECT_EQ(DeleteMemoryDC(section), E_INVALIDARG);
    EXPECT_EQ(plat::gdi::DeviceContext::FromHandle(section), nullptr);

    FillRect(*context, 0, 0, 1, 1, 1, 2, 1);
    // The context is deleted without a flush of its own, so the check below also shows that
    // deleting it leaves the finished drawing in the section.
    EXPECT_EQ(DeleteMemoryDC(dc), S_OK);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(pixels[y * kWidth + x] & 0x00FFFFFFu, y == 1 && (x == 1 || x == 2) ? 0x000000FFu : 0u)
                << "rows top-down, 4 x width bytes apart, at " << x << "," << y;

    // Selecting again also shows that the refused DeleteDIBSection above left the section whole.
    const uint32_t again = SelectDIBSection(section);
    EXPECT_NE(again, 0u) << "free to be selected again once its context is gone";
    EXPECT_EQ(DeleteMemoryDC(again), S_OK);
    EXPECT_EQ(DeleteDIBSection(section), S_OK);
    EXPECT_EQ(DeleteDIBSection(section), E_INVALIDARG) << "a freed section's handle is stale";
    EXPECT_EQ(SelectDIBSection(section), 0u);
}

TEST(MemoryDC, DibSectionsOfSizesItCannotTakeAreRefused)
{
    struct Row {
        int32_t width, height;
        const char* why;
    };
    const Row rows[] = {
        {0, 3, "no width"}, {3, -1, "a negative height"}, {40000, 1, "wider than 32767"}, {1, 40000, "higher"},
    };
    for (const Row& row : rows) {
        // Starts as a non-null pointer that is never read, so the check shows that a refused
        // create sets it to null itself.
        void* bits = reinterpret_cast<void*>(uintptr_t{1});
        EXPECT_EQ(CreateDIBSection32(row.width, row.height, &bits), 0u) << row.why;
        EXPECT_EQ(bits, nullptr) << row.why;
    }
    EXPECT_EQ(CreateDIBSection32(4, 4, nullptr), 0u) << "nowhere to hand the bits";
    EXPECT_EQ(SelectDIBSection(0), 0u);
    EXPECT_EQ(DeleteDIBSection(0), E_INVALIDARG);
}

} // namespace memory_dc_test
