// Magnetic variation (declination) and its annual change at a position and a
// date, from the geomagnetic model (CGeomagneticModel), east positive, as
// bearings in [0, 360). The model is good to about a degree, and only within
// its date span: GetModelSpan tells callers when an answer is extrapolated
// from a model that has expired, so a page can say so. The last answer of
// each kind is kept process-wide and reused for queries within 30 days and
// 1 km of it, where the variation moves by much less than the model's error.
#pragma once

#include <pvc/Brg.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeomagneticModel.h>

#include <mutex>

namespace pvc {

class CMagneticVariation {
public:
    // The last result of one quantity, reused for nearby queries.
    class CCache {
    public:
        // Under the cache's own lock: the stored answer when it was computed
        // within 30 days and 1 km of the query.
        bool Lookup(CBrg& answer, const CDateTime& when, const CGeoPoint& where);
        void Store(const CDateTime& when, const CGeoPoint& where, const CBrg& answer);
        void Invalidate();

    private:
        std::mutex m_mutex;
        bool m_valid = false;
        CDateTime m_when;
        CGeoPoint m_where;
        CBrg m_answer;
    };

    // The date-time is UTC.
    CMagneticVariation(const CDateTime& when, const CGeoPoint& where);

    // Declination in degrees, [0, 360): a westerly variation w reads 360 - w.
    CBrg GetVariation() const;
    // The change of the declination over the year from the query date: a
    // decrease w reads 360 - w.
    CBrg GetAnnualChange() const;

    // Whether the query date lies within the model's span; outside it the
    // answers are linear extrapolations and grow less reliable every year.
    GeomagneticModelSpan GetModelSpan() const;
    bool IsWithinModelSpan() const { return GetModelSpan() == GeomagneticModelSpan::Within; }

    // Both bypass the cache lookup and overwrite their cache.
    CBrg ComputeVariation() const;
    CBrg ComputeAnnualChange() const;

    // Y + (M - 1) / 12 + (D - 1) / 365 of the UTC date.
    static double DecimalYear(const CDateTime& when);

    static CCache& VariationCache();
    static CCache& AnnualChangeCache();

private:
    CDateTime m_when;
    CGeoPoint m_where;
};

} // namespace pvc
