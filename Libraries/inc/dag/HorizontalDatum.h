// Horizontal datums: local geodetic frames and their conversion to and from
// WGS84. Every conversion is geocentric and closed-form: the geodetic
// position (at height 0) becomes earth-centred X, Y, Z on one ellipsoid, is
// shifted (three terms) or shifted, rotated and scaled (seven terms, Helmert
// in the position-vector convention) and is turned back into a geodetic
// position on the other ellipsoid by Bowring's formula in one step. Heights
// are dropped. For the ellipsoids and heights involved Bowring's single step
// is good to well below a millimetre; the seven-term inverse is the
// first-order one, so a round trip returns a position within a few
// millimetres. The achieved accuracy is that of the published shift
// parameters, which each datum reports as its error distance.
//
// Each datum owns a validity extent. An undefined point, or one whose
// latitude or longitude is not a number, lies outside every extent.
#pragma once

#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>

#include <plat/Archive.h>

#include <cstdint>
#include <string>

#include <pvc/Vector3.h>

namespace qvx { class CProfileString; }

namespace dag {

// Earth-centred coordinates in metres, and the difference matrix of a
// seven-parameter shift: the shared 3-D vector and matrix types.
using SVector3 = ::CVector3;
using SMatrix3x3 = ::CMatrix3x3;

// The WGS84 ellipsoid as the conversions use it. The WGS84 side of every
// conversion takes the rounded semi-minor axis; a datum whose ellipsoid
// differences are zero computes (1 - f) a = 6356752.314245179 for its own
// side. Both values are kept on purpose: they are what the stored datum
// parameters were derived with.
inline constexpr double WGS84SemiMajorAxis = 6378137.0;
inline constexpr double WGS84Flattening = 0.0033528106647474805;
inline constexpr double WGS84SemiMinorAxisOfConversions = 6356752.3141;

// Earth-centred X, Y, Z of the point's geodetic latitude and longitude at
// the height, on the ellipsoid with semi-axes a and b.
SVector3 GeodeticToGeocentric(const pvc::CGeoPoint& point, double height, double a, double b);
// The geodetic position of an earth-centred point (Bowring, one step; the
// height is dropped). A non-finite input gives an undefined point.
pvc::CGeoPoint GeocentricToGeodetic(const SVector3& xyz, double a, double b);

class CHorDatum : public plat::mfc::CObject {
public:
    // A source of datum identifiers that an application may install.
    class CHorDatumIDFactory {
    public:
        virtual int32_t NewID() = 0;

    protected:
        ~CHorDatumIDFactory() = default;
    };

    // Installs the identifier source (null: the process-wide counter). The
    // datums never own or delete it.
    static void SetIDFactory(CHorDatumIDFactory* factory);

    // Where a datum's conversion is valid.
    class CExtent : public plat::mfc::CObject {
    public:
        // Exact test of a WGS84 point.
        virtual bool ContainsWGS84(const pvc::CGeoPoint& point) const = 0;
        // Coarse test of a point in the local datum, made before it is
        // converted: the exact area grown by a margin.
        virtual bool ContainsLocal(const pvc::CGeoPoint& point) const = 0;
    };

    class CExtentWholeWorld : public CExtent {
    public:
        CExtentWholeWorld() = default;
        bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
        bool ContainsLocal(const pvc::CGeoPoint& point) const override;
    };

    // Bounds included; no wrap at the antimeridian.
    class CExtentRect : public CExtent {
    public:
        CExtentRect(double south, double north, double west, double east, const pvc::CDistance& margin);
        bool ContainsWGS84(const pvc::CGeoPoint& point) const override;
        bool ContainsLocal(const pvc::CGeoPoint& point) const override;
        void GetBounds(double& south, double& north, double& west, double& east) const;
        void GetGrownBounds(double& south, double& north, double& west, double& east) const;

    private:
        double m_south, m_north, m_west, m_east;
        double m_southGrown, m_northGrown, m_westGrown, m_eastGrown;
    };

    ~CHorDatum() override;
    CHorDatum(const CHorDatum&) = delete;
    CHorDatum& operator=(const CHorDatum&) = delete;

    // da = 6378137 - a in metres, dfE4 = (WGS84 f - f) x 10^4; false when
    // the datum has no local ellipsoid.
    virtual bool EllipsoidDifference(double& da, double& dfE4) const = 0;
    virtual pvc::CGeoPoint FromWGS84(const pvc::CGeoPoint& wgs84) const = 0;
    virtual pvc::CGeoPoint ToWGS84(const pvc::CGeoPoint& local) const = 0;
    virtual bool IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const = 0;
    // The published accuracy of the conversion.
    virtual pvc::CDistance ErrorDistanceMetres() const = 0;
    // A classification the formatter database reads; 0 for every datum here.
    virtual int32_t GetKind() const = 0;
    // Writes the definition to the settings text, or reads it back.
    virtual void SerializeDefinition(qvx::CProfileString& text, bool storing);
    void TransferDefinition(qvx::CProfileString& text, bool storing) { SerializeDefinition(text, storing); }
    // True for datums kept under their definition rather than their code.
    virtual bool IsIdentifiedByDefinition() const { return false; }

    int32_t GetID() const { return m_id; }
    std::wstring GetCode() const { return m_code; }
    wchar_t GetSubAreaLetter() const { return m_subAreaLetter; }
    // kind 0 short name, 1 long name, 2 region, 3 variant; the variant in
    // parentheses appended when asked and the datum has a sub-area.
    std::wstring GetName(int kind, bool withVariant) const;
    // The short name without the variant ("NAD27" of NAD27(CONUS)).
    std::wstring ShortName() const { return GetName(0, false); }
    std::wstring GetRegion() const { return m_region; }
    std::wstring GetVariant() const { return m_variant; }
    // 1 short name, 2 long name, anything else the code.
    std::wstring GetText(int kind) const;

protected:
    CHorDatum();
    CHorDatum(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
              const std::wstring& region, const std::wstring& variant);

private:
    void SetTexts(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                  const std::wstring& region, const std::wstring& variant);

    int32_t m_id;
    std::wstring m_code;
    wchar_t m_subAreaLetter = 0;
    std::wstring m_shortName;
    std::wstring m_longName;
    std::wstring m_region;
    std::wstring m_variant;
};

// The shared state of the three- and seven-term datums: local ellipsoid,
// translation with its accuracies, and the extent the datum owns.
class CHorDatumShifted : public CHorDatum {
public:
    ~CHorDatumShifted() override;

    bool EllipsoidDifference(double& da, double& dfE4) const override;
    bool IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const override;
    pvc::CDistance ErrorDistanceMetres() const override { return m_errorDistance; }
    int32_t GetKind() const override { return 0; }

    double GetSemiMajorAxis() const { return m_a; }
    double GetSemiMinorAxis() const { return m_b; }
    double GetFlattening() const { return m_f; }
    SVector3 GetShift() const { return m_shift; }
    SVector3 GetShiftAccuracy() const { return SVector3{m_sX, m_sY, m_sZ}; }
    // The extent stays the datum's.
    const CExtent* GetExtent() const { return m_extent; }

protected:
    CHorDatumShifted(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                     const std::wstring& region, const std::wstring& variant, double da, double dfE4, double dX,
                     double sX, double dY, double sY, double dZ, double sZ, CExtent* extent);
    // WGS84 under a datum: zero differences, whole world.
    CHorDatumShifted();

    void SetEllipsoidDifference(double da, double dfE4);
    void SetShift(double dX, double dY, double dZ) { m_shift = SVector3{dX, dY, dZ}; }
    void SetShiftAccuracy(double sX, double sY, double sZ);
    void SetExtent(CExtent* extent);

    double m_sX = 0.0, m_sY = 0.0, m_sZ = 0.0;
    pvc::CDistance m_errorDistance;
    CExtent* m_extent = nullptr;
    double m_a = WGS84SemiMajorAxis;
    double m_b = (1.0 - WGS84Flattening) * WGS84SemiMajorAxis;
    double m_f = WGS84Flattening;
    SVector3 m_shift;
};

// A local ellipsoid and a translation of the earth-centred frame.
class CHorDatumThreeTerm : public CHorDatumShifted {
public:
    // da, dfE4 as EllipsoidDifference; dX, dY, dZ the translation from the
    // local frame to WGS84, each followed by its accuracy, metres. The
    // datum takes ownership of the extent.
    CHorDatumThreeTerm(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                       const std::wstring& region, const std::wstring& variant, double da, double dfE4, double dX,
                       double sX, double dY, double sY, double dZ, double sZ, CExtent* extent);

    pvc::CGeoPoint FromWGS84(const pvc::CGeoPoint& wgs84) const override;
    pvc::CGeoPoint ToWGS84(const pvc::CGeoPoint& local) const override;
};

// A local ellipsoid, translation, rotations and scale change (Helmert,
// position-vector convention: X84 = X + T + M X).
class CHorDatumSevenTerm : public CHorDatumShifted {
public:
    // As the three-term constructor; scale as a plain ratio, rotations in
    // degrees (arcseconds / 3600).
    CHorDatumSevenTerm(const std::wstring& code, const std::wstring& longName, const std::wstring& shortName,
                       const std::wstring& region, const std::wstring& variant, double da, double dfE4, double dX,
                       double sX, double dY, double sY, double dZ, double sZ, double scale, double rX, double rY,
                       double rZ, CExtent* extent);
    // WGS84 parameters under a seven-term datum.
    CHorDatumSevenTerm();

    pvc::CGeoPoint FromWGS84(const pvc::CGeoPoint& wgs84) const override;
    pvc::CGeoPoint ToWGS84(const pvc::CGeoPoint& local) const override;

    void GetScaleAndRotation(double& scale, double& rX, double& rY, double& rZ) const;
    const SMatrix3x3& GetMatrix() const { return m_matrix; }

protected:
    void SetScaleAndRotation(double scale, double rX, double rY, double rZ);

private:
    double m_scale = 0.0;
    double m_rX = 0.0, m_rY = 0.0, m_rZ = 0.0;
    SMatrix3x3 m_matrix;
};

// A seven-term datum the user defines, kept as a settings text.
class CHorDatumSevenTerm_User : public CHorDatumSevenTerm {
public:
    // Code = name, long name "User Defined Datum <name>", short "U<name>";
    // WGS84 ellipsoid, no shift, 25 m accuracies, a placeholder extent.
    explicit CHorDatumSevenTerm_User(const std::wstring& name);
    CHorDatumSevenTerm_User();

    void SerializeDefinition(qvx::CProfileString& text, bool storing) override;
    bool IsIdentifiedByDefinition() const override { return true; }

    using CHorDatumShifted::SetEllipsoidDifference;
    using CHorDatumShifted::SetExtent;
    using CHorDatumShifted::SetShift;
    using CHorDatumShifted::SetShiftAccuracy;
    using CHorDatumSevenTerm::SetScaleAndRotation;
};

// WGS84 itself: the identity.
class CHorDatumWGS84 : public CHorDatum {
public:
    CHorDatumWGS84();

    bool EllipsoidDifference(double& da, double& dfE4) const override;
    pvc::CGeoPoint FromWGS84(const pvc::CGeoPoint& wgs84) const override { return wgs84; }
    pvc::CGeoPoint ToWGS84(const pvc::CGeoPoint& local) const override { return local; }
    // True for every defined point.
    bool IsInExtent(const pvc::CGeoPoint& point, bool pointIsWGS84) const override;
    pvc::CDistance ErrorDistanceMetres() const override { return pvc::CDistance(); }
    int32_t GetKind() const override { return 0; }
    bool IsIdentifiedByDefinition() const override { return true; }
};

// Latitude and longitude of the point in degrees; false for an undefined
// point or one with a coordinate that is not a number, which no extent holds.
bool ReadExtentDegrees(const pvc::CGeoPoint& point, double& lat, double& lon);

} // namespace dag
