// The main geomagnetic field at sea level from a spherical-harmonic model of
// degree and order 12 (the World Magnetic Model releases 2015, 2020 and 2025,
// carried as constants). A date is evaluated with the release whose five-year
// span holds it; dates before the first span extrapolate the first release and
// dates after the last span the last one. The synthesis matches each release's
// published test values to 0.1 nT; the model itself describes the main field
// to about 1 degree of declination away from the magnetic poles, and only
// within its span, so callers are told whether a date lies inside it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace pvc {

inline constexpr int GeomagneticDegree = 12;
// Pairs (n, m) for n = 1..12, m = 0..n.
inline constexpr int GeomagneticTerms = 90;
// g(n, m) for every pair and h(n, m) for m > 0: 2n + 1 values per degree.
inline constexpr int GeomagneticVectorSize = 168;

// One line of the published coefficient file, in nT and nT per year.
struct SGeomagneticCoefficient {
    int n;
    int m;
    double g;
    double h;
    double gDot;
    double hDot;
};

struct SGeomagneticModelData {
    const wchar_t* name;
    double epoch;       // decimal year of the coefficients
    double validUntil;  // decimal year where the model's span ends
    SGeomagneticCoefficient terms[GeomagneticTerms];
};

// Generated from the coefficient files by scripts/gen_wmm_coefficients, in
// the order of their epochs; each span starts where the previous one ends.
inline constexpr int GeomagneticModelCount = 3;
extern const SGeomagneticModelData GeomagneticModels[GeomagneticModelCount];

// Field components in nT: X north, Y east, Z down.
struct SMagneticField {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Where a date lies relative to the spans [epoch, validUntil) of the releases.
enum class GeomagneticModelSpan : int { Within = 0, Before = 1, After = 2 };

class CGeomagneticModel {
public:
    // The process-wide model, unloaded until the first computation.
    static CGeomagneticModel& Instance();

    // Held for the whole of a computation; a cache lock may be taken inside it.
    std::mutex& Mutex() { return m_mutex; }

    // Under Mutex() only. Fills both vectors once; false (and still unloaded)
    // when memory runs out.
    bool Load();
    bool IsLoaded() const { return m_loaded; }

    // The release used for a date: the one whose span holds it, the first
    // before every span (and for a date that is not a number), the last after.
    static int ModelFor(double decimalYear);
    static const SGeomagneticModelData& ModelDataFor(double decimalYear) { return GeomagneticModels[ModelFor(decimalYear)]; }

    // Under Mutex(), loaded: main + (t - epoch) x secular of the release
    // ModelFor(t), GeomagneticVectorSize values.
    std::vector<double> CoefficientsAt(double decimalYear) const { return CoefficientsAt(decimalYear, ModelFor(decimalYear)); }
    // The same with a given release (an annual change evaluates both of its
    // dates with one release).
    std::vector<double> CoefficientsAt(double decimalYear, int model) const;

    // Synthesis at elevation 0 for a geodetic latitude and longitude in
    // degrees, with a vector from CoefficientsAt.
    static SMagneticField FieldAt(double latitude, double longitude, const std::vector<double>& c);

    // Declination of a field in radians, east positive, in (-pi, pi].
    static double Declination(const SMagneticField& field);

    // Within when the release used for the date holds it in its span.
    static GeomagneticModelSpan SpanOf(double decimalYear);

private:
    CGeomagneticModel() = default;

    std::mutex m_mutex;
    bool m_loaded = false;
    std::vector<double> m_main[GeomagneticModelCount];
    std::vector<double> m_secular[GeomagneticModelCount];
};

} // namespace pvc
