// The main geomagnetic field at sea level from a spherical-harmonic model of
// degree and order 12 (the World Magnetic Model coefficients carried as
// constants). The synthesis matches the model's published test values to
// 0.1 nT; the model itself describes the main field to about 1 degree of
// declination away from the magnetic poles, and only within its date span:
// outside it the coefficients are extrapolated linearly, so callers are told
// whether a date lies inside the span.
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

// Generated from the coefficient file by scripts/gen_wmm_coefficients.
extern const SGeomagneticModelData GeomagneticModelData;

// Field components in nT: X north, Y east, Z down.
struct SMagneticField {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Where a date lies relative to the model's span [epoch, validUntil).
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

    // Under Mutex(), loaded: main + (t - epoch) x secular, GeomagneticVectorSize values.
    std::vector<double> CoefficientsAt(double decimalYear) const;

    // Synthesis at elevation 0 for a geodetic latitude and longitude in
    // degrees, with a vector from CoefficientsAt.
    static SMagneticField FieldAt(double latitude, double longitude, const std::vector<double>& c);

    // Declination of a field in radians, east positive, in (-pi, pi].
    static double Declination(const SMagneticField& field);

    static std::wstring ModelName() { return GeomagneticModelData.name; }
    static double Epoch() { return GeomagneticModelData.epoch; }
    static double ValidUntil() { return GeomagneticModelData.validUntil; }
    static GeomagneticModelSpan SpanOf(double decimalYear);

private:
    CGeomagneticModel() = default;

    std::mutex m_mutex;
    bool m_loaded = false;
    std::vector<double> m_main;
    std::vector<double> m_secular;
};

} // namespace pvc
