/*
 * Writes a time span given in days as text, either as clock fields laid out by a time picture or
 * as a count of seconds with a unit. The first Format call has BuildParts turn picture and style
 * into a list of parts; later calls reuse it, so a change in locale settings no longer alters the
 * layout. Styles 0 to 7 follow the picture, with days counted apart from style 3 on, while 8 to 10
 * give whole seconds, tenths and hundredths.
 */
#include <pvcui/DateTimeSpanFormatter.h>

#include <env/ContextScope.h>
#include <plat/Locale.h>
#include <qvx/LocaleNumberFormat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

namespace pvcui {

namespace {

const wchar_t* const kSpanFormatterUnit = L"DateTimeSpanFormatter";

// Translated on first use and then kept for the life of the program.
const std::wstring& SpanDayText()
{
    static const std::wstring text = env::TranslateText(L" day,", kSpanFormatterUnit, 40);
    return text;
}

const std::wstring& SpanDaysText()
{
    static const std::wstring text = env::TranslateText(L" days, ", kSpanFormatterUnit, 41);
    return text;
}

long long SpanClamp(double value, double high)
{
    // The negated test makes NaN give 0 too. Limiting the value before the cast keeps huge spans
    // out of an undefined conversion.
    if (!(value > 0))
        return 0;
    return static_cast<long long>(std::min(value, high));
}

std::wstring SpanNumber(long long value, bool twoDigit)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, twoDigit ? L"%02lld" : L"%lld", value);
    return buffer;
}

} // namespace

CDateTimeSpanFormatter::CDateTimeSpanFormatter(bool showSign, int style, uint32_t localeId,
                                               std::optional<std::wstring> timePicture)
    : m_showSign(showSign), m_style(std::clamp(style, 0, 10)), m_localeId(localeId),
      m_timePicture(std::move(timePicture))
{
}

void CDateTimeSpanFormatter::BuildParts()
{
    // A picture handed to the constructor wins over the locale's, even an empty one, which then
    // leads to the fallback below.
    std::wstring picture = m_timePicture ? *m_timePicture
                                         : plat::locale::GetLocaleText(plat::locale::LocaleForId(m_localeId),
                                                                       plat::locale::Item::STimeFormat);
    if (picture.empty())
        picture = env::TranslateText(L"HH:mm:ss", kSpanFormatterUnit, 60);
    const bool withSeconds = m_style == 1 || m_style == 4 || m_style == 5;
    const bool secondsAfterMinutes = withSeconds && picture.find(L's') == std::wstring::npos;

    std::wstring pending;
    std::wstring beforeMinutes;
    size_t keep = 0; // pending text that must survive a dropped seconds field (written zeros)
    const auto flush = [&] {
        if (!pending.empty())
            m_parts.push_back({EKind::Literal, pending});
        pending.clear();
        keep = 0;
    };
    const auto number = [&](EKind kind, bool twoDigit) {
        flush();
        m_parts.push_back({kind, L"", twoDigit});
    };
    // Writes a suppressed field as literal zeros. With HH:mm:ss in style 2, pending grows to
    // ":00:" and the dropped seconds cut it back to keep, leaving ":00".
    const auto zeros = [&](size_t run) {
        if (!m_parts.empty() && pending.empty())
            pending += L' ';
        pending += run > 1 ? L"00" : L"0";
        keep = pending.size();
    };

    if (m_showSign) {
        m_parts.push_back({EKind::Sign, L""});
        pending = L" ";
    }
    if (m_style >= 3 && m_style <= 7) {
        number(EKind::Days, false);
        pending = SpanDaysText();
    }
    if (m_style <= 7) {
        const std::wstring text = picture + L" ";
        bool quoted = false;
        for (size_t i = 0; i < text.size();) {
            const wchar_t c = text[i];
            size_t run = 1;
            while (i + run < text.size() && text[i + run] == c)
                ++run;
            if (c == L'\'') {
                // A pair of quotes stands for one quote; an odd run toggles quoting.
                pending.append(run / 2, L'\'');
                if (run % 2)
                    quoted = !quoted;
            } else if (quoted) {
                pending.append(run, c);
            } else if (c == L'H' || c == L'h') {
                if (m_style == 7)
                    zeros(run);
                else
                    number(EKind::Hours, run > 1);
            } else if (c == L'm') {
                if (m_style == 2 || m_style == 6 || m_style == 7) {
                    zeros(run);
                } else {
                    beforeMinutes = pending;
                    number(EKind::Minutes, run > 1);
                    // Repeats the text from before the minutes, which flush has already emptied
                    // from pending: HH:mm becomes HH:mm:ss.
                    if (secondsAfterMinutes) {
                        pending = beforeMinutes;
                        number(EKind::Seconds, run > 1);
                    }
                }
            } else if (c == L's') {
                if (withSeconds)
                    number(EKind::Seconds, run > 1);
                else
                    pending.resize(keep); // the separator before the seconds goes with them
            } else if (c == L't') {
                // A span has no am/pm, so the mark goes along with the blanks before it. Only
                // white space is popped and written zeros end in a digit, so pending never gets
                // shorter than keep.
                while (!pending.empty() && std::iswspace(pending.back()))
                    pending.pop_back();
            } else {
                pending.append(run, c);
            }
            i += run;
        }
        // The blank appended to close the last run is no part of the text.
        if (!pending.empty() && pending.back() == L' ')
            pending.pop_back();
    } else {
        flush();
        m_parts.push_back({m_style == 8 ? EKind::WholeSeconds : m_style == 9 ? EKind::Tenths : EKind::Hundredths, L""});
        pending = L" s";
    }
    flush();
}

std::wstring CDateTimeSpanFormatter::Format(double days)
{
    if (m_parts.empty())
        BuildParts();
    const bool negative = days < 0;
    // Infinity and NaN are shown as zero.
    const double span = std::isfinite(days) ? std::fabs(days) : 0.0;

    long long dayCount = 0, hours = 0, minutes = 0, seconds = 0, fine = 0;
    if (m_style >= 8) {
        // The count is in the smallest unit shown: 12.34 seconds gives 12, 123 or 1234 in styles
        // 8, 9 and 10.
        const double scale = m_style == 8 ? 86400.0 : m_style == 9 ? 864000.0 : 8640000.0;
        fine = SpanClamp(std::floor(span * scale + 0.5), 2147483647.0);
    } else {
        // Rounding to whole seconds comes before splitting, so the carry reaches every field: 59.6
        // seconds becomes 60 and prints as one minute, not as 60 seconds. Styles that show no
        // seconds cut them off, so 1:59:50 reads 1:59.
        const double total = std::floor(span * 86400.0 + 0.5);
        const double wholeDays = std::floor(total / 86400.0);
        const double rest = total - wholeDays * 86400.0;
        seconds = std::min(59LL, SpanClamp(std::fmod(rest, 60.0), 59));
        minutes = std::min(59LL, SpanClamp(std::floor(std::fmod(rest, 3600.0) / 60.0), 59));
        const long long dayHours = std::min(23LL, SpanClamp(std::floor(rest / 3600.0), 23));
        if (m_style >= 3) {
            dayCount = SpanClamp(wholeDays, 2147483647.0);
            hours = dayHours;
        } else {
            // Without a days field the days go into the hours, so 1.5 days gives 36.
            hours = SpanClamp(wholeDays * 24.0 + dayHours, 2147483647.0);
        }
    }

    std::wstring out;
    if (m_showSign)
        out += negative ? L'-' : L'+';
    bool skipLiteral = false;
    for (const SPart& part : m_parts) {
        switch (part.kind) {
        case EKind::Sign:
            // In these styles the sign stands directly before what follows. The continue carries
            // skipLiteral over to the next part, whereas a break resets it.
            skipLiteral = m_style >= 3 && m_style <= 7; // the blank after the sign
            continue;
        case EKind::Days:
            // Zero days leave out both number and words. The words are written here because
            // singular or plural depends on the count, which BuildParts does not know.
            if (dayCount != 0)
                out += std::to_wstring(dayCount) + (dayCount == 1 ? SpanDayText() : SpanDaysText());
            skipLiteral = true; // the days text stands in the layout after the days part
            continue;
        case EKind::Literal:
            if (!skipLiteral)
                out += part.text;
            break;
        case EKind::Hours:
            out += SpanNumber(hours, part.twoDigit);
            break;
        case EKind::Minutes:
            out += SpanNumber(minutes, part.twoDigit);
            break;
        case EKind::Seconds:
            out += SpanNumber(seconds, part.twoDigit);
            break;
        case EKind::WholeSeconds:
            out += std::to_wstring(fine);
            break;
        case EKind::Tenths:
            out += fine % 10 == 0 ? std::to_wstring(fine / 10)
                                  : qvx::FormatDecimalForLocale(static_cast<double>(fine) / 10.0, 1, m_localeId);
            break;
        case EKind::Hundredths:
            // Trailing zeros are left out: 1200 gives 12, 1250 gets one decimal and 1254 gets two.
            if (fine % 100 == 0)
                out += std::to_wstring(fine / 100);
            else
                out += qvx::FormatDecimalForLocale(static_cast<double>(fine) / 100.0, fine % 10 == 0 ? 1 : 2,
                                                   m_localeId);
            break;
        }
        skipLiteral = false;
    }
    // Judges the written text, not the value: minus 20 seconds in a style without seconds shows
    // only zeros and so loses its sign.
    if (m_showSign && std::none_of(out.begin(), out.end(), [](wchar_t c) { return c >= L'1' && c <= L'9'; }))
        out.erase(0, 1);
    return out;
}

} // namespace pvcui
