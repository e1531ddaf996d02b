// leakprobe: a program of the sanitizer build that the leak-report test runs
// as a child process, to show that every program carries the build's leak
// suppressions and that they hide nothing of our own.
//   leakprobe text   draws a line of text (the text library fills
//                    fontconfig's process-wide cache, which is never freed)
//   leakprobe leak   the same, and loses a block of its own on purpose
// At exit the leak checker must pass the first and report the second.
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Where the lost blocks were last held: a volatile store the optimiser
// cannot drop, overwritten so that nothing points at them at exit.
void* volatile g_lastBlock = nullptr;

[[gnu::noinline]] void LoseBlocksOnPurpose()
{
    for (int i = 0; i < 8; ++i)
        g_lastBlock = std::malloc(4096);
    g_lastBlock = nullptr;
}

void DrawText()
{
    const auto dc = plat::gdi::DeviceContext::CreateImage(320, 80);
    plat::gdi::Graphics graphics(*dc);
    const plat::gdi::Font font(L"Arial", 12);
    const plat::gdi::SolidBrush brush(0xFF000000);
    graphics.DrawString(L"Lahaina Boat Basin", font, plat::gdi::PointF{10, 10}, nullptr, brush);
}

} // namespace

int main(int argc, char** argv)
{
    const bool leak = argc == 2 && std::strcmp(argv[1], "leak") == 0;
    if (argc != 2 || (!leak && std::strcmp(argv[1], "text") != 0)) {
        std::fprintf(stderr, "usage: leakprobe text | leak\n");
        return 2;
    }
    DrawText();
    if (leak)
        LoseBlocksOnPurpose();
    std::printf("drawn%s\n", leak ? ", blocks lost" : "");
    return 0;
}
