// Integer calendar arithmetic of the proleptic Gregorian calendar as the
// date-time type counts it: day 1 is 1 January of year 0 (a leap year), so
// 1 January 1970 is day 719529 and 30 December 1899 (the OLE epoch) is day
// 693960. Divisions truncate toward zero; fields outside their ranges are not
// checked and extrapolate.
#pragma once

namespace pvc {

bool IsLeapYear(int y);
int DaysInYear(int y);
int DaysInMonth(int y, int m);           // m outside 1..12 answers 31
int DayOfYear(int y, int m, int d);
int DayCount(int y, int m, int d);
double DayFraction(double h, double m, double s, double ms);
int DayOfWeek(int y, int m, int d);      // 0 Sunday .. 6 Saturday
// Year of day number n; n becomes the (1-based) day of that year.
int YearFromDayCount(int& n);
void CalendarFromDayCount(double x, int& y, int& m, int& d);

// OLE dates count the fraction of a negative date forward from midnight; the
// date-time counts continuously. These convert between the two.
double OleDateToContinuous(double oleDate);
double ContinuousToOleDate(double x);

} // namespace pvc
