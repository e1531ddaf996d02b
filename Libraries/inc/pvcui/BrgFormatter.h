// Bearing texts: five absolute forms (degrees; degrees and minutes;
// degrees, minutes and seconds; degrees and tenths; mils) followed by the
// letter of the bearing's reference (046° T), and a signed relative form for
// magnetic variation and its yearly change (3° 15' W, or -3° 15').
// A value is rounded half away from zero to the formatter's step before it
// is split, so a carry never shows 60 minutes; an absolute bearing that
// rounds to a full circle is written as 0, a relative one is folded into
// (-180°, +180°]. A small table keeps one absolute formatter per display unit
// and reference. Formatters are immutable and may be shared.
#pragma once

#include <mfcx/MultiWordFormatter.h>
#include <pvc/Angle.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pvcui {

class CBrgFormatterAbs : public mfcx::CMultiWordFormatter {
public:
    enum PartType : int32_t { Degrees = 148, Minutes = 149, Seconds = 150, Tenths = 151, Reference = 153, Mils = 154, LiteralText = 155 };
    using CParts = CPartsOfValue<PartType, 148, 155>;

    explicit CBrgFormatterAbs(int reference) : m_reference(reference) {}

    virtual std::wstring Name() const = 0;
    virtual void Layout(CA& words) const = 0;
    virtual bool ValueToParts(CParts& parts, const double& bearing, int reference) const = 0;
    virtual bool PartsToValue(double& bearing, int& reference, const CParts& parts) const = 0;
    virtual std::wstring& Format(std::wstring& text, const double& bearing, int reference) const = 0;

    // The reference the table files the formatter under.
    int GetReference() const { return m_reference; }

    // Rounds v (degrees) to a whole number of steps; a full circle gives 0.
    static int32_t RoundToStep(double v, int32_t step, int32_t stepsPerCircle);

protected:
    // " T", " M", " C", or nothing for reference 3 (none).
    static std::wstring ReferenceSuffix(int reference);

private:
    int m_reference;
};

// The degree, minute and second forms, with a step in seconds of arc.
class CBrgFmtAbsSeconds : public CBrgFormatterAbs {
public:
    std::wstring Name() const override;
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const double& bearing, int reference) const override;
    bool PartsToValue(double& bearing, int& reference, const CParts& parts) const override;
    std::wstring& Format(std::wstring& text, const double& bearing, int reference) const override;

    int32_t StepSeconds() const { return m_step; }
    int32_t StepsPerCircle() const { return m_stepsPerCircle; }

protected:
    CBrgFmtAbsSeconds(int reference, int32_t stepSeconds);

private:
    int32_t m_step;
    int32_t m_stepsPerCircle;
};

// A step of whole degrees (0 or less: one second).
class CBrgFmtAbsDegs : public CBrgFmtAbsSeconds {
public:
    CBrgFmtAbsDegs(int reference, int degrees);
};

// A step of whole minutes (0 or less: one second, giving degrees, minutes and seconds).
class CBrgFmtAbsMinutes : public CBrgFmtAbsSeconds {
public:
    CBrgFmtAbsMinutes(int reference, int minutes);
};

// Degrees and tenths, the tenths after a separator character.
class CBrgFmtAbsTenthsOfDeg : public CBrgFormatterAbs {
public:
    CBrgFmtAbsTenthsOfDeg(int reference, int tenths, wchar_t separator);
    std::wstring Name() const override;
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const double& bearing, int reference) const override;
    bool PartsToValue(double& bearing, int& reference, const CParts& parts) const override;
    std::wstring& Format(std::wstring& text, const double& bearing, int reference) const override;

private:
    int32_t m_step;
    int32_t m_stepsPerCircle;
    wchar_t m_separator;
};

// Mils, 6400 to the circle.
class CBrgFmtAbsMils : public CBrgFormatterAbs {
public:
    explicit CBrgFmtAbsMils(int reference) : CBrgFormatterAbs(reference) {}
    std::wstring Name() const override;
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const double& bearing, int reference) const override;
    bool PartsToValue(double& bearing, int& reference, const CParts& parts) const override;
    std::wstring& Format(std::wstring& text, const double& bearing, int reference) const override;
};

class CBrgFormatterRel : public mfcx::CMultiWordFormatter {
public:
    enum PartType : int32_t { Degrees = 155, Minutes = 156, Seconds = 157, SideBefore = 160, SideAfter = 161, LiteralText = 163 };
    using CParts = CPartsOfValue<PartType, 155, 163>;

    // letters: "E"/"W" after the number; otherwise "+"/"-" before it.
    explicit CBrgFormatterRel(bool letters) : m_letters(letters) {}

    virtual std::wstring Name() const = 0;
    virtual void Layout(CA& words) const = 0;
    virtual bool ValueToParts(CParts& parts, const double& bearing) const = 0;
    virtual bool PartsToValue(double& bearing, const CParts& parts) const = 0;
    virtual std::wstring& Format(std::wstring& text, const double& bearing) const = 0;

    bool Letters() const { return m_letters; }
    // Rounds to steps and folds into (-N/2, N/2] steps.
    static int32_t RoundToStep(double v, int32_t step, int32_t stepsPerCircle);
    std::wstring SideText(bool negative) const;

private:
    bool m_letters;
};

class CBrgFmtRelSeconds : public CBrgFormatterRel {
public:
    CBrgFmtRelSeconds(bool letters, int seconds, bool omitZeroDegrees);
    std::wstring Name() const override;
    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const double& bearing) const override;
    bool PartsToValue(double& bearing, const CParts& parts) const override;
    std::wstring& Format(std::wstring& text, const double& bearing) const override;

private:
    int32_t m_step;
    int32_t m_stepsPerCircle;
    bool m_omitZeroDegrees;
};

class CBrgFmtRelDegs : public CBrgFmtRelSeconds {
public:
    CBrgFmtRelDegs(bool letters, int degrees);
};

class CBrgFmtRelMinutes : public CBrgFmtRelSeconds {
public:
    CBrgFmtRelMinutes(bool letters, int minutes);
};

std::wstring& FormatBrg(const double& bearing, std::wstring& text, int reference, const CBrgFormatterAbs& formatter);
std::wstring& FormatRelBrg(const double& bearing, std::wstring& text, const CBrgFormatterRel& formatter);

// One absolute formatter per (reference, angle unit), and the selection.
class CBrgFormatterAbsDB {
public:
    using Entry = std::pair<pvc::AngleUnit, std::shared_ptr<CBrgFormatterAbs>>;

    // Each formatter goes to the slot of its own reference and the unit.
    explicit CBrgFormatterAbsDB(const std::vector<Entry>& entries);

    // The slot's formatter, else the first with the reference, else the
    // first of all, else a process-wide default; never empty.
    std::shared_ptr<CBrgFormatterAbs> Formatter(int reference, pvc::AngleUnit unit) const;
    // The selected one; the table keeps it alive.
    const CBrgFormatterAbs* Current() const { return Formatter(SelectedReference, SelectedUnit).get(); }

    int SelectedReference = 0;
    pvc::AngleUnit SelectedUnit = pvc::AngleUnits::Minutes;

private:
    static size_t SlotOf(int reference, pvc::AngleUnit unit);
    std::vector<std::shared_ptr<CBrgFormatterAbs>> m_slots;
};

// The light-sector bearing formatter set of the pages.
using CBrgFormatSet = CBrgFormatterAbsDB;

} // namespace pvcui
