#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

namespace {

// The font and image libraries keep process-wide caches; release them once
// all tests are done so leak checking sees only our own allocations.
class DrawingEnvironment : public ::testing::Environment {
public:
    void TearDown() override { plat::gdi::ShutdownDrawing(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DrawingEnvironment);

} // namespace

// fontconfig keeps a few bytes of its configuration that nothing can free
// while the text library still holds fontconfig data (its finishing call
// aborts then), so the leak checker is told about that library only.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
