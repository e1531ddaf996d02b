// Numbers formatted in the user's locale, under the utility library's names.
// The formatting itself lives in Platform (plat/LocaleNumberFormat.h), below
// the system services that need it too; these are its names for the code
// above qvx.
#pragma once

#include <plat/LocaleNumberFormat.h>

namespace qvx {

using plat::locale::CLocaleNumberFormat;
using plat::locale::FormatDecimalForLocale;
using plat::locale::FormatIntegerForLocale;
using plat::locale::FormatTrimmedDecimalForLocale;

} // namespace qvx
