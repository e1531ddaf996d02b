// How recently a cell or chart was updated, as the AIO page marks its rows:
// by calendar weeks in UTC that begin on Sunday, counted back from a
// reference instant.
#pragma once

#include <pvc/DateTime.h>

#include <string>

namespace s57 {

// 0 this week (from the reference's Sunday 0 h on, the future too), 1 last
// week, 2 the week before, 3 earlier; a null date is 3.
int AgeClass(const pvc::CDateTime& date, const pvc::CDateTime& reference);
// The CSS class attribute of a row of the class: "class=\"WhenThisWeek\"",
// "class=\"WhenLastWeek\"", "class=\"WhenTwoWeeksAgo\""; empty for 3 and
// any other value.
std::wstring AgeClassAttribute(int ageClass);
// "this week", "last week", "two weeks ago"; "more than two weeks ago" for 3
// and any other value.
std::wstring AgeClassText(int ageClass);

}  // namespace s57
