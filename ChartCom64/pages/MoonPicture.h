// The picture of the moon as it stands in the sky at a time and place: the
// carried full-moon disc with its unlit part shaded, turned by the bright
// limb's position angle and by the parallactic angle at the place.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>

#include <memory>

namespace plat::gdi {
class Bitmap;
}

namespace s57 {

// A 32-bit picture a fifth larger than the disc each way, on black; empty
// when the disc cannot be decoded or the picture not made.
std::shared_ptr<plat::gdi::Bitmap> DrawMoonPicture(const pvc::CDateTime& time, const pvc::CGeoPoint& position);

// The same for a lit fraction, bright limb position angle and parallactic
// angle given (degrees).
std::shared_ptr<plat::gdi::Bitmap> DrawMoonPicture(double litFraction, double brightLimb, double parallacticAngle);

}  // namespace s57
