// The moon picture: the lit part of the disc for lit fractions a quarter,
// a half and three quarters (its share of the disc, and the terminator
// turning over at a half), the bright limb's direction from its position
// angle and the parallactic angle, and the moon of 1992 April 12 (Meeus,
// Astronomical Algorithms, example 48.a: k 0.6786, bright limb 285.0
// degrees) seen from a northern and a southern place. The pictures are
// saved as PNG to be looked at.
#include "pages/MoonPicture.h"

#include <pvc/SunMoon.h>

#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace moon_picture_test {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

fs::path PictureFolder()
{
  const fs::path folder = fs::path(testing::TempDir()) / "qv_moon_pictures";
  fs::create_directories(folder);
  return folder;
}

double Brightness(const plat::gdi::Bitmap& picture, int x, int y)
{
  plat::gdi::ARGB c = 0;
  picture.GetPixel(x, y, c);
  return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
}

// The lit part of the disc against the same disc unshaded: its share of the
// disc and the direction of its centre from the picture's centre (degrees,
// clockwise on the screen from straight down).
struct SLitPart {
  double share = 0;
  double direction = 0;
};

SLitPart LitPart(const plat::gdi::Bitmap& shaded, const plat::gdi::Bitmap& full)
{
  int disc = 0, lit = 0;
  double sx = 0, sy = 0;
  const double cx = full.Width() / 2.0, cy = full.Height() / 2.0;
  for (int y = 0; y < full.Height(); ++y)
    for (int x = 0; x < full.Width(); ++x) {
      const double reference = Brightness(full, x, y);
      if (reference < 60) continue;
      ++disc;
      if (Brightness(shaded, x, y) > 0.6 * reference) {
        ++lit;
        sx += x + 0.5 - cx;
        sy += y + 0.5 - cy;
      }
    }
  SLitPart part;
  part.share = disc > 0 ? static_cast<double>(lit) / disc : 0;
  // Straight down is 0; clockwise on the screen (y down) goes to the left.
  part.direction = std::fmod(std::atan2(-sx, sy) * 180.0 / kPi + 360.0, 360.0);
  return part;
}

double AngleApart(double a, double b)
{
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

TEST(MoonPicture, TheLitShareAndTheTerminator)
{
  // The bright limb to the west (position angle 270) with the sky upright:
  // the right of the picture.
  const auto full = s57::DrawMoonPicture(1.0, 270, 0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Width(), 120);
  EXPECT_EQ(full->Height(), 120);
  for (const double k : {0.25, 0.5, 0.75}) {
    const auto picture = s57::DrawMoonPicture(k, 270, 0);
    ASSERT_TRUE(picture);
    picture->SavePng((PictureFolder() / ("moon_k" + std::to_string(static_cast<int>(k * 100)) + ".png")).string());
    const SLitPart part = LitPart(*picture, *full);
    EXPECT_NEAR(part.share, k, 0.05) << k;
    EXPECT_LT(AngleApart(part.direction, 270), 3) << k;
    // The terminator lies left of the centre above a half, right below.
    const int cx = picture->Width() / 2, cy = picture->Height() / 2;
    const double unshaded = Brightness(*full, cx - 12, cy), shaded = Brightness(*picture, cx - 12, cy);
    EXPECT_EQ(shaded > 0.6 * unshaded, k > 0.5) << k;
    const double right = Brightness(*picture, cx + 12, cy), rightFull = Brightness(*full, cx + 12, cy);
    EXPECT_EQ(right > 0.6 * rightFull, k >= 0.5) << k;
  }
}

TEST(MoonPicture, TheBrightLimbTurnsWithItsPositionAngleAndTheSky)
{
  const struct {
    double brightLimb, parallactic;
  } rows[] = {{90, 0}, {180, 0}, {0, 0}, {270, 30}, {100, -45}};
  for (const auto& row : rows) {
    const auto full = s57::DrawMoonPicture(1.0, row.brightLimb, row.parallactic);
    const auto half = s57::DrawMoonPicture(0.5, row.brightLimb, row.parallactic);
    ASSERT_TRUE(full && half);
    // Position angle 180 (south) lies straight down; the sky turns the
    // picture clockwise by the parallactic angle.
    const double expected = std::fmod(180.0 - row.brightLimb + row.parallactic + 720.0, 360.0);
    EXPECT_LT(AngleApart(LitPart(*half, *full).direction, expected), 3) << row.brightLimb << " " << row.parallactic;
  }
}

TEST(MoonPicture, TheMoonOf1992April12FromTheNorthAndTheSouth)
{
  const pvc::CDateTime when = pvc::CDateTime::FromJulianEphemerisDay(2448724.5);
  const pvc::SIllumination lit = pvc::CMoonPosition(when).Illumination();
  ASSERT_NEAR(lit.fraction, 0.6786, 0.0001);
  ASSERT_NEAR(lit.brightLimb, 285.0, 0.1);
  const struct {
    pvc::CGeoPoint place;
    const char* name;
  } places[] = {{pvc::CGeoPoint(51.5, 0.0), "north"}, {pvc::CGeoPoint(-33.9, 18.4), "south"}};
  double directions[2] = {};
  for (int i = 0; i < 2; ++i) {
    const double q = pvc::CMoonPosition(when).ParallacticAngle(places[i].place);
    const auto picture = s57::DrawMoonPicture(when, places[i].place);
    const auto full = s57::DrawMoonPicture(1.0, lit.brightLimb, q);
    ASSERT_TRUE(picture && full);
    picture->SavePng((PictureFolder() / (std::string("moon_1992_04_12_") + places[i].name + ".png")).string());
    const SLitPart part = LitPart(*picture, *full);
    EXPECT_NEAR(part.share, lit.fraction, 0.05);
    directions[i] = part.direction;
    EXPECT_LT(AngleApart(part.direction, std::fmod(180.0 - lit.brightLimb + q + 720.0, 360.0)), 5) << places[i].name;
  }
  // The two places see the disc turned apart.
  EXPECT_GT(AngleApart(directions[0], directions[1]), 20);
}

}  // namespace moon_picture_test
