// The S-57 display settings as XML text: the only form in which a client
// keeps them. The text carries the symbolisation switches, the units, the
// date, the depth zones with their contours and the viewing and text groups
// of the built-in tables; it does not carry the usages, the cell and
// feature filters or the SCAMIN overrides.
//
// Reading changes only what the text names, so a text is applied either to
// fresh defaults (a replacement of every setting) or to a copy of settings
// held elsewhere (a merge). A failure throws env::CExceptionUser and leaves
// the record it was applied to partly changed: callers apply the text to a
// separate record and take it only when the whole text was read, which the
// two ChartDisplaySettingsFromXml forms do.
#pragma once

#include "portrayal/ChartDisplaySettings.h"

#include <string>

namespace s57 {

// The document: root S57DisplaySettings (Schema "1") with Version,
// AMLVersion, General, DepthZones, ViewingGroups and TextGroups; two blanks
// of indentation per level, LF line ends, no declaration.
std::wstring ChartDisplaySettingsToXml(const CChartDisplaySettings& settings);

// Applies the document to the record in place. Throws "Failed to load XML"
// for a text that is not well-formed, and "Bad Chart Display Settings XML",
// "Bad Chart Display Settings XML schema", "Unrecognised number of depth
// zones" or "Did not recognise distance unit text" for a document this
// reader cannot take; the record may then hold part of the document.
void LoadChartDisplaySettingsXML(CChartDisplaySettings& settings, const std::wstring& text);

// Default settings with the document applied.
CChartDisplaySettings ChartDisplaySettingsFromXml(std::wstring text);
// A copy of other with the document applied.
CChartDisplaySettings ChartDisplaySettingsFromXml(const CChartDisplaySettings& other, std::wstring text);

} // namespace s57
