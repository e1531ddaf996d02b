/*
 * Answers the magnetic variation and its yearly change for one instant and place from a
 * geomagnetic model, keeping the latest result of each in its own one-entry cache shared by all
 * instances. A getter asks its cache first; on a miss the matching compute step loads the model,
 * evaluates the field and stores the answer. A cache's lock is taken either alone or inside the
 * model's lock, and that order must hold, or two threads could deadlock.
 */
#include <pvc/MagneticVariation.h>

#include <pvc/Distance.h>
#include <pvc/TimeZone.h>

namespace pvc {

namespace {

constexpr double CacheDays = 30.0;
constexpr double CacheKilometres = 1.0;

} // namespace

bool CMagneticVariation::CCache::Lookup(CBrg& answer, const CDateTime& when, const CGeoPoint& where)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_valid)
        return false;
    // A hit does not move the stored key, so a slowly moving point is measured from where the
    // answer was computed, and small steps cannot add up to a stale result.
    if (CDateTime::SpanInUnits(m_when, when, CDateTimeSpan(CacheDays)) != 0)
        return false;
    if (m_where.IsFurtherThan(where, CDistance(CacheKilometres, DistanceUnits::Kilometres)))
        return false;
    answer = m_answer;
    return true;
}

void CMagneticVariation::CCache::Store(const CDateTime& when, const CGeoPoint& where, const CBrg& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_when = when;
    m_where = where;
    m_answer = answer;
    m_valid = true;
}

void CMagneticVariation::CCache::Invalidate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_valid = false;
}

CMagneticVariation::CCache& CMagneticVariation::VariationCache()
{
    static CCache cache;
    return cache;
}

CMagneticVariation::CCache& CMagneticVariation::AnnualChangeCache()
{
    static CCache cache;
    return cache;
}

CMagneticVariation::CMagneticVariation(const CDateTime& when, const CGeoPoint& where)
    : m_when(when), m_where(where)
{
}

CBrg CMagneticVariation::GetVariation() const
{
    CBrg answer;
    if (VariationCache().Lookup(answer, m_when, m_where))
        return answer;
    return ComputeVariation();
}

CBrg CMagneticVariation::GetAnnualChange() const
{
    CBrg answer;
    if (AnnualChangeCache().Lookup(answer, m_when, m_where))
        return answer;
    return ComputeAnnualChange();
}

GeomagneticModelSpan CMagneticVariation::GetModelSpan() const
{
    return CGeomagneticModel::SpanOf(DecimalYear(m_when));
}

CBrg CMagneticVariation::ComputeVariation() const
{
    CGeomagneticModel& model = CGeomagneticModel::Instance();
    std::lock_guard<std::mutex> modelLock(model.Mutex());
    // A failed load returns before Store, so the 0.0 is not cached and the next call tries to load
    // again.
    if (!model.Load())
        return CBrg(0.0);
    const double t = DecimalYear(m_when);
    const double lat = m_where.Lat(LatitudeKinds::Geodetic, AngleUnits::Degrees);
    const double lon = m_where.Lon(AngleUnits::Degrees);
    const SMagneticField field = CGeomagneticModel::FieldAt(lat, lon, model.CoefficientsAt(t));
    const CBrg answer = CBrg::Normalise(CGeomagneticModel::Declination(field), AngleUnits::Radians);
    VariationCache().Store(m_when, m_where, answer);
    return answer;
}

CBrg CMagneticVariation::ComputeAnnualChange() const
{
    CGeomagneticModel& model = CGeomagneticModel::Instance();
    std::lock_guard<std::mutex> modelLock(model.Mutex());
    if (!model.Load())
        return CBrg(0.0);
    const double t = DecimalYear(m_when);
    const double lat = m_where.Lat(LatitudeKinds::Geodetic, AngleUnits::Degrees);
    const double lon = m_where.Lon(AngleUnits::Degrees);
    // One release for both dates, so that a change of release within the year
    // is not mistaken for a change of the field.
    const int release = CGeomagneticModel::ModelFor(t);
    // The two dates are exactly 1.0 apart in decimal years, so d2 - d1 is already the change per
    // year, in radians.
    const double d1 = CGeomagneticModel::Declination(CGeomagneticModel::FieldAt(lat, lon, model.CoefficientsAt(t, release)));
    const double d2 = CGeomagneticModel::Declination(CGeomagneticModel::FieldAt(lat, lon, model.CoefficientsAt(t + 1.0, release)));
    const CBrg answer = CBrg::Normalise(d2 - d1, AngleUnits::Radians);
    AnnualChangeCache().Store(m_when, m_where, answer);
    return answer;
}

// The time of day is dropped. 1 July 2020 gives 2020 + 6/12 = 2020.5; 31 December adds 11/12 +
// 30/365 = 0.9989, so the fraction stays below 1.
double CMagneticVariation::DecimalYear(const CDateTime& when)
{
    int year = 0, month = 0, day = 0;
    when.SplitDate(year, month, day, CTimeZone::Utc(), DaylightModes::Standard);
    return year + (month - 1) / 12.0 + (day - 1) / 365.0;
}

} // namespace pvc
