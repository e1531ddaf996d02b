// A duration as text: a span in days (as date-time differences are held)
// written in the fields a style names, laid out by the locale's time
// picture: 1.5 days in style 1 with "HH:mm:ss" is "36:00:00", two days and
// three hours in style 3 with "H:mm" is "2 days, 3:00", 12.5 seconds in
// style 9 is "12.5 s". The layout is made once, on the first Format; a
// formatter belongs to one thread.
//
// Styles: 0 total hours, minutes; 1 total hours, minutes, seconds; 2 total
// hours with minutes as zeros; 3 days, hours, minutes; 4 and 5 days to
// seconds; 6 days, hours, minutes as zeros; 7 days, hours and minutes as
// zeros; 8 whole seconds " s"; 9 tenths; 10 hundredths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pvcui {

class CDateTimeSpanFormatter {
public:
    // The locale's time picture unless one is given (tests, callers with a
    // fixed picture).
    CDateTimeSpanFormatter(bool showSign, int style, uint32_t localeId,
                           std::optional<std::wstring> timePicture = std::nullopt);

    std::wstring Format(double days);

private:
    enum class EKind { Sign, Days, Hours, Minutes, Seconds, WholeSeconds, Tenths, Hundredths, Literal };
    struct SPart {
        EKind kind;
        std::wstring text;
        bool twoDigit = false;
    };
    void BuildParts();

    bool m_showSign;
    int m_style;
    uint32_t m_localeId;
    std::optional<std::wstring> m_timePicture;
    std::vector<SPart> m_parts;
};

} // namespace pvcui
