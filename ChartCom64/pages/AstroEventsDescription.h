// The sentences and the table of the sun and moon pages: where the sun and
// the moon stand now, the moon's phase and its next full moon, the next
// nautical twilight, the magnetic variation of the geomagnetic model, and
// every sun and moon event of a run of days. Each writes HTML into the
// page's stream, times in the zone of the date-time formatter table; the
// sentence templates pass the text hook before their inserts are made.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>

#include <memory>
#include <ostream>
#include <string>

namespace pvcui {
class CDateTimeFormatterDB;
}

namespace s57 {

// The note that follows the model's variation when the pick date lies
// outside the span of every geomagnetic model carried.
extern const wchar_t kExtrapolatedVariationNote[];

// The zone's name at the instant: the daylight name while daylight saving
// is in force, else (and for a null instant) the standard name.
std::wstring TimeZoneName(const pvc::CDateTime& instant, const pvc::CTimeZone& zone);

class CAstroEventsDescription {
public:
  // The instant is UTC; the table's zone and formatters are the formats'
  // (a table of its own, in UTC, without one).
  CAstroEventsDescription(std::wostream& out, const pvc::CDateTime& when, const pvc::CGeoPoint& point,
                          std::shared_ptr<pvcui::CDateTimeFormatterDB> formats);

  // "The sun is at azimuth %1, altitude %2" (whole degrees, refraction in).
  void WriteSunPosition();
  void WriteMoonPosition();
  // By the first phase of the next nine days: waning in its last quarter
  // (a new moon next), waxing in its first quarter, waxing gibbous,
  // waning gibbous; with the lit percentage truncated.
  void WriteMoonPhase();
  // "There is a full moon today", "There will be a full moon is tomorrow"
  // or "There will be a full moon in " the local days in words " days";
  // nothing when no full moon lies within the month searched.
  void WriteFullMoon();
  // "Magnetic variation %1 changing by %2 annually" from the model in force
  // at the date, followed by the extrapolation note outside every model's
  // span.
  void WriteMagneticVariation();
  // The first nautical sun rise or set within a day and a half: "%1 at %2
  // today", "... tomorrow" or "%1 at %2" with the date; false, and nothing
  // written, when there is none.
  bool WriteNextTwilight();
  // The table of the sun's, the twilights' and the moon's events from the
  // local start of the instant's day over the days: one date cell spanning
  // each local day's rows, the azimuth of rises and sets, the altitude of
  // transits.
  void WriteEventsTable(int days);

  const pvc::CTimeZone& Zone() const;
  // The table the times are written with.
  pvcui::CDateTimeFormatterDB& Formats() const { return *m_formats; }

private:
  void WritePosition(const wchar_t* sentence, int line, double azimuth, double altitude);
  std::wstring TimeText(const pvc::CDateTime& t, int dateStyle, int timeStyle);

  std::wostream& m_out;
  pvc::CDateTime m_when;
  pvc::CGeoPoint m_point;
  std::shared_ptr<pvcui::CDateTimeFormatterDB> m_formats;
};

}  // namespace s57
