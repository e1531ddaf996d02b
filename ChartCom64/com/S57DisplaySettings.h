// S57DisplaySettings, the value object through which a client sets how S-57
// charts are drawn: a thin face over one display settings record, plus the
// three collections a client edits in place (the products and usages to
// draw, the cell filter, the feature filter). A drawing object holds the
// settings object itself and, before each drawing, asks whether it changed
// since it was last taken (any put marks it, and the collections are
// compared with the record); a changed object is synchronised (the
// collections copied into the record, the mark cleared) and the record
// taken. The XML text of the record (XML, MergeXML) is always read into a
// separate record first, so a document that fails changes nothing.
//
// Not creatable: drawing objects make one each, and Copy and Clone make
// independent copies that must equal the original exactly.
#pragma once

#include "com/Cloneable.h"
#include "com/DisplaySettingsSupport.h"
#include "com/S57Features.h"
#include "com/S57Values.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>

#include "portrayal/ChartDisplaySettings.h"

// The settings that are one record field each, of the same name, read as
// stored and put unchecked (any put marks the object): one row a setting,
// X(name, form) with the form of DisplaySettingsSupport.h. The settings
// that translate, check or compare their value are written out below.
#define QV_S57_FIELD_SETTINGS(X)                                                                                       \
    X(SymbolisedAreaBoundaries, SFlagSetting)                                                                          \
    X(SimplifiedSymbols, SFlagSetting)                                                                                 \
    X(FullLengthLightSectorLines, SFlagSetting)                                                                        \
    X(OverscaleIndicator, SFlagSetting)                                                                                \
    X(IgnoreScamin, SFlagSetting)                                                                                      \
    X(DeclutterOverlappingCells, SFlagSetting)                                                                         \
    X(ShowOverlappingCellAreas, SFlagSetting)                                                                          \
    X(HighlightDateDependent, SFlagSetting)                                                                            \
    X(ShowIsolatedDangersInShallowWater, SFlagSetting)                                                                 \
    X(CellFilterInclusive, SFlagSetting)                                                                               \
    X(FeatureFilterInclusive, SFlagSetting)                                                                            \
    X(SafetyDepthMetres, SMetresSetting)                                                                               \
    X(SafetyContourMetres, SMetresSetting)                                                                             \
    X(ShallowContourMetres, SMetresSetting)                                                                            \
    X(DeepContourMetres, SMetresSetting)                                                                               \
    X(VeryShallowContourMetres, SMetresSetting)                                                                        \
    X(SlightlyShallowContourMetres, SMetresSetting)                                                                    \
    X(SlightlyDeepContourMetres, SMetresSetting)                                                                       \
    X(VeryDeepContourMetres, SMetresSetting)

namespace chartcom {

class CS57DisplaySettings : public atlx::CCoClassCloneable<CS57DisplaySettings, IS57DisplaySettings,
                                                           IID_IS57DisplaySettings, CLSID_S57DisplaySettings> {
public:
    // The three empty collections.
    plat::com::HRESULT FinalConstruct();

#define QV_S57_FIELD_ACCESSORS(name, form)                                                                             \
    plat::com::HRESULT get_##name(form::Com* value) override { return GetSetting<form>(m_settings.name, value); }      \
    plat::com::HRESULT put_##name(form::Com value) override { return PutSetting<form>(m_settings.name, value); }
    QV_S57_FIELD_SETTINGS(QV_S57_FIELD_ACCESSORS)
#undef QV_S57_FIELD_ACCESSORS

    plat::com::HRESULT get_TwoColourShadingForDepthZones(plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_TwoColourShadingForDepthZones(plat::com::VARIANT_BOOL value) override;
    // OLE dates in UTC; 0.0 for a null date.
    plat::com::HRESULT get_Date(double* value) override;
    plat::com::HRESULT put_Date(double value) override;
    // Groups outside the table read false; puts below 2 and beyond the
    // table are ignored (but still mark the object).
    plat::com::HRESULT get_ViewingGroup(int32_t id, plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_ViewingGroup(int32_t id, plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_NumViewingGroups(int32_t* value) override;
    plat::com::HRESULT get_TextGroup(int32_t id, plat::com::VARIANT_BOOL* value) override;
    plat::com::HRESULT put_TextGroup(int32_t id, plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_NumTextGroups(int32_t* value) override;
    plat::com::HRESULT SetViewingGroupRange(int32_t start, int32_t end, plat::com::VARIANT_BOOL show) override;
    // The held collections themselves; a put holds the given collection (one
    // of this server's, else E_INVALIDARG).
    plat::com::HRESULT get_Usages(IS57ProductAndUsages** value) override;
    plat::com::HRESULT put_Usages(IS57ProductAndUsages* value) override;
    plat::com::HRESULT get_CellFilter(IS57CellIdentifiers** value) override;
    plat::com::HRESULT put_CellFilter(IS57CellIdentifiers* value) override;
    plat::com::HRESULT get_FeatureFilter(IS57FeatureIdentifiers** value) override;
    plat::com::HRESULT put_FeatureFilter(IS57FeatureIdentifiers* value) override;
    // 2, 4 or 8.
    plat::com::HRESULT get_NumDepthZones(int32_t* value) override;
    plat::com::HRESULT put_NumDepthZones(int32_t value) override;
    plat::com::HRESULT get_DepthDisplayUnits(S57DepthDisplayUnits* value) override;
    plat::com::HRESULT put_DepthDisplayUnits(S57DepthDisplayUnits value) override;
    plat::com::HRESULT SetScaminForObjectClass(IS57ObjectClass* objectClass, int32_t scamin) override;
    plat::com::HRESULT ScaminForObjectClass(IS57ObjectClass* objectClass, int32_t* scamin) override;
    plat::com::HRESULT get_CompilationScaleZoomFactor(int32_t* value) override;
    plat::com::HRESULT put_CompilationScaleZoomFactor(int32_t value) override;
    // A new object equal to this one, sharing no collection; on a copy that
    // is not exact, E_FAIL and no object.
    plat::com::HRESULT Copy(IS57DisplaySettings** copy) override;
    plat::com::HRESULT get_FontScaleFactor(double* value) override;
    plat::com::HRESULT put_FontScaleFactor(double value) override;
    plat::com::HRESULT get_ImprovementsLevel(S57DisplayImprovements* value) override;
    plat::com::HRESULT put_ImprovementsLevel(S57DisplayImprovements value) override;
    plat::com::HRESULT get_XML(plat::com::BSTR* text) override;
    // Fresh defaults with the document applied replace every setting.
    plat::com::HRESULT put_XML(plat::com::BSTR text) override;
    // The document applied over the current settings.
    plat::com::HRESULT MergeXML(plat::com::BSTR text) override;
    plat::com::HRESULT get_DateMode(S57DateMode* value) override;
    plat::com::HRESULT put_DateMode(S57DateMode value) override;

    // What drawing objects use in-process.
    const s57::CChartDisplaySettings& Settings() const { return m_settings; }
    void SetChanged() { m_changed = true; }
    bool IsMarkedChanged() const { return m_changed; }
    // Whether the settings changed since they were last taken: the mark, or
    // collections that no longer match the record.
    bool HasChanged() const;
    // Clears the mark and brings the record's cell filter, usages (each
    // enabled, in collection order) and feature filter from the collections.
    void Synchronise();
    // The record copied in, the mark cleared and each collection refilled
    // with new value objects made from the record.
    plat::com::HRESULT FillFrom(const s57::CChartDisplaySettings& record);

    // A new settings object (empty collections), one reference for the caller.
    static plat::com::HRESULT Create(IS57DisplaySettings** made);
    // A new settings object filled from a record, as a drawing object makes its own.
    static plat::com::HRESULT CreateFrom(const s57::CChartDisplaySettings& record, IS57DisplaySettings** made);

private:
    template <class Form, class Field>
    plat::com::HRESULT PutSetting(Field& field, typename Form::Com value)
    {
        field = Form::In(value);
        m_changed = true;
        return plat::com::S_OK;
    }
    plat::com::HRESULT ReportError(const wchar_t* text, plat::com::HRESULT hr) const;

    s57::CChartDisplaySettings m_settings;
    bool m_changed = false;
    plat::com::CComPtr<IS57ProductAndUsages> m_usages;
    CS57ProductAndUsages* m_usagesObject = nullptr; // the object behind m_usages
    plat::com::CComPtr<IS57CellIdentifiers> m_cellFilter;
    CS57CellIdentifiers* m_cellFilterObject = nullptr;
    plat::com::CComPtr<IS57FeatureIdentifiers> m_featureFilter;
    CS57FeatureIdentifiers* m_featureFilterObject = nullptr;
};

} // namespace chartcom
