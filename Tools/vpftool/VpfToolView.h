// vpftool's commands on a Mercator view of a VENC drawn with the SDK's
// built-in symbol set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <plat/gdi/Graphics.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/Cache.h>
#include <vpf/DisplaySettings.h>

namespace vpftool {

// The view and drawing options after the VENC folder: --centre LAT,LON,
// --scale DENOMINATOR, --size WIDTHxHEIGHT, --dpi DOTS, --deep METRES,
// --simplified, --class SCALECLASS, -o PNG.
struct SViewOptions {
    double lat = 38.0 + 58.0 / 60.0;
    double lon = -(76.0 + 29.0 / 60.0);
    uint32_t scale = 100000;
    int width = 1024;
    int height = 768;
    double dpi = 96;
    double deepContour = -1; // the default
    bool simplified = false;
    int32_t scaleClass = -1;
    std::string png;
    bool hasAt = false;
    int atX = 0;
    int atY = 0;
};

// A scale class of 0 to 5, or -1 for any; false with a message.
// Damaged data that a cache of this run meets goes to standard error as it
// is met; a command that did not fail already then fails with 1.
vpf::CCache& WatchProblems(vpf::CCache& cache);
int WithProblems(int result);

bool ParseScaleClass(const char* text, int32_t& scaleClass);
// False with a message for a bad option.
bool ParseView(int argc, char** argv, SViewOptions& options);
std::unique_ptr<vc::CGeoPix_MercatorWGS84> MakeView(const SViewOptions& options);
vpf::CDisplaySettings MakeSettings(const SViewOptions& options);
// Anti-aliased, grid-fitted text, pixels.
void PrepareGraphics(plat::gdi::Graphics& graphics);

// vpftool items VENC [options]: the drawing list's items by bucket and kind,
// painted straight into the PNG of -o.
int PrintItems(int argc, char** argv);
// vpftool draw VENC [options] -o PNG: the chart draw, scale class by scale
// class (or the one of --class), into the PNG.
int DrawView(int argc, char** argv);
// vpftool hits VENC --at X,Y [options]: the chart draw's features at the
// pixel, topmost first, with their buckets, then the coverages there.
int PrintHits(int argc, char** argv);

} // namespace vpftool
