/*
 * Formats bearings as text and as input field parts, in two families: absolute ones carry a
 * reference, relative ones a side given as a sign or as a letter for east or west. A value is
 * rounded to whole steps, then split into integer parts, and PartsToValue puts the parts together
 * again through CBrg::Normalise. Within a class, Layout, ValueToParts and Format have to agree on
 * which parts a step size shows. CBrgFormatterAbsDB picks an absolute formatter by reference and
 * angle unit and falls back in stages, so its lookup does not return null.
 */
#include <pvcui/BrgFormatter.h>

#include <env/ContextScope.h>
#include <pvc/Brg.h>
#include <pvcui/MultiWordFormat.h>

#include "FormatSteps.h"

#include <cmath>
#include <cstdlib>

namespace pvcui {

namespace {

using detail::AtLeastOne;
using detail::kSecondsPerCircle;
using detail::OrZero;

// Unit name and line number go to TranslateText together with the English text, here for the side
// signs and letters.
constexpr const wchar_t* kSideUnit = L"BrgFormatter";
constexpr int kBrgEastLine = 41;
constexpr int kBrgWestLine = 42;
constexpr int kPlusLine = 43;
constexpr int kMinusLine = 44;

constexpr const wchar_t* kNameUnit = L"BrgFmts";
constexpr int kDmsLine = 20;
constexpr int kDegreesLine = 21;
constexpr int kDmLine = 22;
constexpr int kTenthsLine = 23;
constexpr int kMilsLine = 24;

constexpr const wchar_t* kDegreeSign = L"\u00B0";
constexpr const wchar_t* kMinute = L"'";
constexpr const wchar_t* kSecond = L"\"";
constexpr const wchar_t* kMil = L"\u00B5";

constexpr int32_t kTenthsPerCircle = 3600;
constexpr int32_t kMilsPerCircle = 6400;
// Reference code for a bearing without a reference; it prints no suffix.
constexpr int kReferenceNone = 3;

// x rounded half away from zero, kept where a step count can still be
// multiplied by a step without leaving 32 bits.
int32_t RoundHalfAway(double x)
{
    // NaN would slip past both limit checks below and reach the cast.
    if (std::isnan(x))
        return 0;
    const double r = std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5);
    if (r > 1.0e9)
        return 1000000000;
    if (r < -1.0e9)
        return -1000000000;
    return static_cast<int32_t>(r);
}

// The product in 64 bits, limited to 32.
int32_t TimesStep(int32_t count, int32_t step)
{
    const int64_t v = static_cast<int64_t>(count) * step;
    // The lower limit is -INT32_MAX, not INT32_MIN, so that std::abs of the result stays defined.
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : v);
}

// Names the form after the finest part it shows, with the same limits of 60 and 3600 seconds that
// decide the parts.
std::wstring SecondsFormName(int32_t step)
{
    if (step < 60)
        return env::TranslateText(L"Degrees, minutes and seconds", kNameUnit, kDmsLine);
    if (step >= 3600)
        return env::TranslateText(L"Degrees", kNameUnit, kDegreesLine);
    return env::TranslateText(L"Degrees and minutes", kNameUnit, kDmLine);
}

} // namespace

// --- absolute

int32_t CBrgFormatterAbs::RoundToStep(double v, int32_t step, int32_t stepsPerCircle)
{
    const int32_t c = RoundHalfAway(stepsPerCircle * v / 360.0);
    // A value just below a full turn can round up to it and has to read as 0, not 360. With
    // one-minute steps, 359.995 degrees is 21599.7 steps, rounds to 21600 and becomes 0.
    return c == stepsPerCircle ? 0 : TimesStep(c, step);
}

std::wstring CBrgFormatterAbs::ReferenceSuffix(int reference)
{
    if (reference == kReferenceNone)
        return {};
    return L" " + pvc::BearingReferenceLetter(static_cast<pvc::BearingReference>(reference));
}

// As the step count is a whole-number division, the step should divide the circle evenly;
// RoundToStep takes m_stepsPerCircle steps as a full turn.
CBrgFmtAbsSeconds::CBrgFmtAbsSeconds(int reference, int32_t stepSeconds)
    : CBrgFormatterAbs(reference), m_step(AtLeastOne(stepSeconds)), m_stepsPerCircle(kSecondsPerCircle / m_step)
{
}

// The product is formed in 64 bits, so AtLeastOne sees it before it could overflow.
CBrgFmtAbsDegs::CBrgFmtAbsDegs(int reference, int degrees)
    : CBrgFmtAbsSeconds(reference, AtLeastOne(static_cast<int64_t>(degrees) * 3600))
{
}

CBrgFmtAbsMinutes::CBrgFmtAbsMinutes(int reference, int minutes)
    : CBrgFmtAbsSeconds(reference, AtLeastOne(static_cast<int64_t>(minutes) * 60))
{
}

std::wstring CBrgFmtAbsSeconds::Name() const
{
    return SecondsFormName(m_step);
}

void CBrgFmtAbsSeconds::Layout(CA& words) const
{
    words.AddPart(Degrees, true, false);
    words.AddText(LiteralText, std::wstring(kDegreeSign) + L" ");
    if (m_step < 3600) {
        words.AddPart(Minutes, true, false);
        words.AddText(LiteralText, L"' ");
    }
    if (m_step < 60) {
        words.AddPart(Seconds, true, false);
        words.AddText(LiteralText, std::wstring(kSecond) + L" ");
    }
    words.AddPart(Reference, false, false);
}

bool CBrgFmtAbsSeconds::ValueToParts(CParts& parts, const double& bearing, int reference) const
{
    const int32_t s = RoundToStep(bearing, m_step, m_stepsPerCircle);
    // Only the folding forms see negative counts; the split works on magnitudes.
    const int32_t a = std::abs(s);
    parts[Degrees] = s < 0 ? -(a / 3600) : a / 3600;
    // Parts finer than the step are left unset, and Format tests IsSet to decide what to print.
    if (m_step < 3600)
        parts[Minutes] = (a % 3600) / 60;
    if (m_step < 60)
        parts[Seconds] = a % 60;
    parts[Reference] = reference;
    return true;
}

bool CBrgFmtAbsSeconds::PartsToValue(double& bearing, int& reference, const CParts& parts) const
{
    // An unset reference part means no reference, not reference 0.
    reference = parts.IsSet(Reference) ? parts[Reference] : kReferenceNone;
    // Summed in 64 bits, since parts that come from input can be large. Minutes or seconds above
    // 59 simply carry over into the total.
    const int64_t s = OrZero(parts[Degrees]) * 3600 + OrZero(parts[Minutes]) * 60 + OrZero(parts[Seconds]);
    bearing = pvc::CBrg::Normalise(static_cast<double>(s), pvc::AngleUnits::Seconds).Degrees();
    return true;
}

std::wstring& CBrgFmtAbsSeconds::Format(std::wstring& text, const double& bearing, int reference) const
{
    CParts parts;
    ValueToParts(parts, bearing, reference);
    text = FormatZeroPadded(parts[Degrees], 3) + kDegreeSign;
    if (parts.IsSet(Minutes))
        text += L" " + FormatZeroPadded(parts[Minutes], 2) + kMinute;
    if (parts.IsSet(Seconds))
        text += L" " + FormatZeroPadded(parts[Seconds], 2) + kSecond;
    text += ReferenceSuffix(reference);
    return text;
}

// The step is in tenths of a degree: 1 shows single tenths, 5 half degrees, and 10 or more whole
// degrees only.
CBrgFmtAbsTenthsOfDeg::CBrgFmtAbsTenthsOfDeg(int reference, int tenths, wchar_t separator)
    : CBrgFormatterAbs(reference), m_step(AtLeastOne(tenths)), m_stepsPerCircle(kTenthsPerCircle / m_step),
      m_separator(separator)
{
}

std::wstring CBrgFmtAbsTenthsOfDeg::Name() const
{
    return m_step > 9 ? env::TranslateText(L"Degrees", kNameUnit, kDegreesLine)
                      : env::TranslateText(L"Degrees and tenths", kNameUnit, kTenthsLine);
}

void CBrgFmtAbsTenthsOfDeg::Layout(CA& words) const
{
    words.AddPart(Degrees, true, false);
    if (m_step < 10) {
        words.AddText(LiteralText, std::wstring(1, m_separator));
        words.AddPart(Tenths, true, false);
    }
    words.AddText(LiteralText, std::wstring(kDegreeSign) + L" ");
    words.AddPart(Reference, false, false);
}

bool CBrgFmtAbsTenthsOfDeg::ValueToParts(CParts& parts, const double& bearing, int reference) const
{
    // The result is in tenths whatever the step. With step 5, 12.34 degrees is 24.68 steps, rounds
    // to 25 and gives 125, shown as 12 and 5.
    const int32_t t = RoundToStep(bearing, m_step, m_stepsPerCircle);
    parts[Degrees] = t / 10;
    if (m_step < 10)
        parts[Tenths] = std::abs(t % 10);
    parts[Reference] = reference;
    return true;
}

bool CBrgFmtAbsTenthsOfDeg::PartsToValue(double& bearing, int& reference, const CParts& parts) const
{
    reference = parts.IsSet(Reference) ? parts[Reference] : kReferenceNone;
    // Collected as whole tenths first, so 12 and 5 give 125 and then 12.5 degrees.
    const int64_t t = OrZero(parts[Degrees]) * 10 + OrZero(parts[Tenths]);
    bearing = pvc::CBrg::Normalise(static_cast<double>(t) * 0.1, pvc::AngleUnits::Degrees).Degrees();
    return true;
}

std::wstring& CBrgFmtAbsTenthsOfDeg::Format(std::wstring& text, const double& bearing, int reference) const
{
    CParts parts;
    ValueToParts(parts, bearing, reference);
    text = FormatZeroPadded(parts[Degrees], 3);
    if (parts.IsSet(Tenths)) {
        text += m_separator;
        text += FormatZeroPadded(parts[Tenths], 1);
    }
    text += kDegreeSign;
    text += ReferenceSuffix(reference);
    return text;
}

std::wstring CBrgFmtAbsMils::Name() const
{
    return env::TranslateText(L"Mils", kNameUnit, kMilsLine);
}

void CBrgFmtAbsMils::Layout(CA& words) const
{
    words.AddPart(Mils, false, false);
    words.AddText(LiteralText, std::wstring(kMil) + L" ");
    words.AddPart(Reference, false, false);
}

bool CBrgFmtAbsMils::ValueToParts(CParts& parts, const double& bearing, int reference) const
{
    // With a step of 1 the step count is the mil value itself: 90 degrees gives 1600.
    parts[Mils] = RoundToStep(bearing, 1, kMilsPerCircle);
    parts[Reference] = reference;
    return true;
}

bool CBrgFmtAbsMils::PartsToValue(double& bearing, int& reference, const CParts& parts) const
{
    reference = parts.IsSet(Reference) ? parts[Reference] : kReferenceNone;
    bearing = pvc::CBrg::Normalise(static_cast<double>(OrZero(parts[Mils])), pvc::AngleUnits::Mils).Degrees();
    return true;
}

std::wstring& CBrgFmtAbsMils::Format(std::wstring& text, const double& bearing, int reference) const
{
    CParts parts;
    ValueToParts(parts, bearing, reference);
    text = FormatZeroPadded(parts[Mils], 1) + kMil + ReferenceSuffix(reference);
    return text;
}

// --- relative

int32_t CBrgFormatterRel::RoundToStep(double v, int32_t step, int32_t stepsPerCircle)
{
    int32_t c = RoundHalfAway(stepsPerCircle * v / 360.0);
    // Folds the upper half of the circle to negative values. In whole degrees, 270 becomes -90,
    // while exactly 180 stays positive. Rounding comes first, so 180.4 becomes 180 and keeps the
    // positive side. One turn at most is taken off, so the bearing is expected within a single
    // circle.
    if (c > stepsPerCircle / 2)
        c -= stepsPerCircle;
    return TimesStep(c, step);
}

// Zero is not negative, so it gets E or the plus sign.
std::wstring CBrgFormatterRel::SideText(bool negative) const
{
    if (m_letters)
        return negative ? env::TranslateText(L"W", kSideUnit, kBrgWestLine)
                        : env::TranslateText(L"E", kSideUnit, kBrgEastLine);
    return negative ? env::TranslateText(L"-", kSideUnit, kMinusLine) : env::TranslateText(L"+", kSideUnit, kPlusLine);
}

CBrgFmtRelSeconds::CBrgFmtRelSeconds(bool letters, int seconds, bool omitZeroDegrees)
    : CBrgFormatterRel(letters), m_step(AtLeastOne(seconds)), m_stepsPerCircle(kSecondsPerCircle / m_step),
      m_omitZeroDegrees(omitZeroDegrees)
{
}

// The last argument keeps the degrees in the text even when they are zero.
CBrgFmtRelDegs::CBrgFmtRelDegs(bool letters, int degrees)
    : CBrgFmtRelSeconds(letters, AtLeastOne(static_cast<int64_t>(degrees) * 3600), false)
{
}

CBrgFmtRelMinutes::CBrgFmtRelMinutes(bool letters, int minutes)
    : CBrgFmtRelSeconds(letters, AtLeastOne(static_cast<int64_t>(minutes) * 60), false)
{
}

std::wstring CBrgFmtRelSeconds::Name() const
{
    return SecondsFormName(m_step);
}

void CBrgFmtRelSeconds::Layout(CA& words) const
{
    // A sign stands before the number and a letter after it, each as a part of its own. The other
    // methods choose between SideBefore and SideAfter by the same test; a mismatch would read the
    // side from a part that was not filled.
    if (!Letters()) {
        words.AddPart(SideBefore, false, false);
        words.AddText(LiteralText, L" ");
    }
    words.AddPart(Degrees, false, false);
    words.AddText(LiteralText, kDegreeSign);
    if (m_step < 3600) {
        words.AddText(LiteralText, L" ");
        words.AddPart(Minutes, true, false);
        words.AddText(LiteralText, kMinute);
    }
    if (m_step < 60) {
        words.AddText(LiteralText, L" ");
        words.AddPart(Seconds, true, false);
        words.AddText(LiteralText, kSecond);
    }
    if (Letters()) {
        words.AddText(LiteralText, L" ");
        words.AddPart(SideAfter, false, false);
    }
}

bool CBrgFmtRelSeconds::ValueToParts(CParts& parts, const double& bearing) const
{
    int32_t s = RoundToStep(bearing, m_step, m_stepsPerCircle);
    // The side is taken after rounding and before std::abs drops the sign. With letters and
    // one-minute steps, -5.5 degrees is -19800 seconds, which gives 5, 30 and the negative side.
    parts[Letters() ? SideAfter : SideBefore] = s < 0 ? 1 : 0;
    s = std::abs(s);
    parts[Degrees] = s / 3600;
    if (m_step < 3600)
        parts[Minutes] = (s % 3600) / 60;
    if (m_step < 60)
        parts[Seconds] = s % 60;
    return true;
}

bool CBrgFmtRelSeconds::PartsToValue(double& bearing, const CParts& parts) const
{
    int64_t s = OrZero(parts[Degrees]) * 3600 + OrZero(parts[Minutes]) * 60 + OrZero(parts[Seconds]);
    // The parts hold magnitudes only, so the side is applied once to the whole sum.
    if (parts[Letters() ? SideAfter : SideBefore] != 0)
        s = -s;
    bearing = pvc::CBrg::Normalise(static_cast<double>(s), pvc::AngleUnits::Seconds).Degrees();
    return true;
}

std::wstring& CBrgFmtRelSeconds::Format(std::wstring& text, const double& bearing) const
{
    CParts parts;
    ValueToParts(parts, bearing);
    const bool negative = parts[Letters() ? SideAfter : SideBefore] != 0;
    text.clear();
    if (!Letters())
        text += SideText(negative);
    // Zero degrees can be left out to shorten small angles; the side is printed either way.
    if (!(m_omitZeroDegrees && parts[Degrees] == 0))
        text += FormatZeroPadded(parts[Degrees], 1) + kDegreeSign;
    if (parts.IsSet(Minutes))
        text += L" " + FormatZeroPadded(parts[Minutes], 2) + kMinute;
    if (parts.IsSet(Seconds))
        text += L" " + FormatZeroPadded(parts[Seconds], 2) + kSecond;
    if (Letters())
        text += L" " + SideText(negative);
    return text;
}

std::wstring& FormatBrg(const double& bearing, std::wstring& text, int reference, const CBrgFormatterAbs& formatter)
{
    return formatter.Format(text, bearing, reference);
}

std::wstring& FormatRelBrg(const double& bearing, std::wstring& text, const CBrgFormatterRel& formatter)
{
    return formatter.Format(text, bearing);
}

// --- table

size_t CBrgFormatterAbsDB::SlotOf(int reference, pvc::AngleUnit unit)
{
    // Each unit has three slots, for references 0 to 2. No reference, code 3, shares the slot of
    // 0; otherwise it would land in the first slot of the next unit. Reference 1 with unit 2 gives
    // slot 7.
    const int64_t r = reference == kReferenceNone ? 0 : reference;
    const int64_t index = r + 3 * static_cast<int64_t>(unit);
    // Codes no table can hold give an index no slot has.
    return index < 0 || index > 1000 ? SIZE_MAX : static_cast<size_t>(index);
}

// Null formatters and codes without a slot are skipped. A later entry for the same slot replaces
// an earlier one, and that includes a formatter without a reference against one for reference 0.
CBrgFormatterAbsDB::CBrgFormatterAbsDB(const std::vector<Entry>& entries)
{
    for (const auto& [unit, formatter] : entries) {
        if (!formatter)
            continue;
        const size_t slot = SlotOf(formatter->GetReference(), unit);
        if (slot == SIZE_MAX)
            continue;
        // The table grows only as far as the highest slot used; slots in between stay null, which
        // the lookup has to check.
        if (m_slots.size() <= slot)
            m_slots.resize(slot + 1);
        m_slots[slot] = formatter;
    }
}

// Looks for the exact slot first, then for the same reference in another unit, then for whatever
// formatter exists. The reference is thus kept before the unit. In both scans the lowest slot
// wins.
std::shared_ptr<CBrgFormatterAbs> CBrgFormatterAbsDB::Formatter(int reference, pvc::AngleUnit unit) const
{
    const size_t slot = SlotOf(reference, unit);
    // The size check also turns away SIZE_MAX, the answer for codes without a slot.
    if (slot < m_slots.size() && m_slots[slot])
        return m_slots[slot];
    for (const auto& formatter : m_slots)
        if (formatter && formatter->GetReference() == reference)
            return formatter;
    for (const auto& formatter : m_slots)
        if (formatter)
            return formatter;
    // Used only when the table holds no formatter at all. It is one static object shared by all
    // callers, so the pointer gets a deleter that does nothing; the default one would delete an
    // object that did not come from new.
    static CBrgFmtAbsMinutes fallback(0, 46);
    return std::shared_ptr<CBrgFormatterAbs>(&fallback, [](CBrgFormatterAbs*) {});
}

} // namespace pvcui
