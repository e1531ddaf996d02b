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
