/*
 * Converts between Gregorian dates and running day numbers, where day 1 is 1 January of year 0,
 * and between OLE dates and a continuous scale.
 */
#include <pvc/Calendar.h>

#include <cmath>
#include <cstdint>

namespace pvc {

bool IsLeapYear(int y)
{
    return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

int DaysInYear(int y)
{
    return IsLeapYear(y) ? 366 : 365;
}

int DaysInMonth(int y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 31;
    if (m == 2 && IsLeapYear(y))
        return 29;
    return kDays[m - 1];
}

int DayOfYear(int y, int m, int d)
{
    // The k term corrects for the short February and applies from March on: 1 March gives 1 + 91 -
    // 2 - 30 = 60, or 61 in a leap year.
    const int k = IsLeapYear(y) ? 1 : 2;
    return d + (275 * m) / 9 - k * ((m + 9) / 12) - 30;
}

int DayCount(int y, int m, int d)
{
    const int64_t yy = y;
    const int64_t n = DayOfYear(y, m, d) + 365 * yy + (yy + 3) / 4 - (yy - 1) / 100 + (yy - 1) / 400;
    return static_cast<int>(n);
}

double DayFraction(double h, double m, double s, double ms)
{
    return (((ms * 0.001 + s) * 0.016666666666666666 + m) * 0.016666666666666666 + h) * 0.041666666666666664;
}

// 0 is Sunday. January and February count as months 11 and 12 of the year before.
int DayOfWeek(int y, int m, int d)
{
    const int yy = m >= 3 ? y : y - 1;
    const int c = yy / 100;
    const int r = yy - 100 * c;
    const int mm = m >= 3 ? m - 2 : m + 10;
    int w = d - static_cast<int>(std::trunc(-2.6 * mm + 0.2)) + r + r / 4 + c / 4 - 2 * c;
    w %= 7;
    if (w < 0)
        w += 7;
    return w;
}

// Replaces n with the day of the year, starting at 1: 367 returns year 1 and leaves n at 1.
int YearFromDayCount(int& n)
{
    int y = n / 366;
    int64_t r = int64_t{n} + (1 - int64_t{y}) / 400 + (int64_t{y} - 1) / 100 - (int64_t{y} + 3) / 4 - 365 * int64_t{y};
    while (r > 0) {
        r -= DaysInYear(y);
        ++y;
    }
    // The first guess can lie more than a year late for day numbers far
    // before year 0, so step back until the day falls inside the year.
    do {
        --y;
        r += DaysInYear(y);
    } while (r <= 0);
    n = static_cast<int>(r);
    return y;
}

void CalendarFromDayCount(double x, int& y, int& m, int& d)
{
    const double fl = std::floor(x);
    // Written as a negation so that NaN lands here too.
    if (!(fl > -2.0e9 && fl < 2.0e9)) {
        y = m = d = 0;
        return;
    }
    int r = static_cast<int>(fl);
    y = YearFromDayCount(r);
    m = 1;
    // The loop runs one month too far, which the lines after it undo: day 60 of a common year ends
    // as 1 March.
    while (r > 0) {
        r -= DaysInMonth(y, m);
        ++m;
    }
    --m;
    d = r + DaysInMonth(y, m);
}

double OleDateToContinuous(double oleDate)
{
    if (oleDate >= 0.0)
        return oleDate;
    // Negative OLE dates count the time of day away from zero: -1.25 is 06:00 on day -1, or -0.75
    // on the continuous scale.
    return 2.0 * std::ceil(oleDate) - oleDate;
}

double ContinuousToOleDate(double x)
{
    if (std::isnan(x))
        return 0.0;
    if (x >= 0.0)
        return x;
    const double fl = std::floor(x);
    return fl - (x - fl);
}

} // namespace pvc
