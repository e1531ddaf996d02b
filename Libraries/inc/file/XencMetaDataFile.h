// The small metadata file of tagged values every chart store carries
// ("metadata.renc", "metadata.senc"): one "<tag>value</tag>" line per value
// inside a "<metadata>" block, CR LF line ends, one byte per character in the
// system's 8-bit code page. Readers never fail: a missing or malformed file
// gives the caller's default. A write replaces the whole file atomically, so
// a reader or a crash never sees half a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <file/FileName.h>

class CXencMetaData {
public:
    explicit CXencMetaData(const std::wstring& path) : _fn(path) {}
    virtual ~CXencMetaData() = default;

    std::wstring GetValue(const wchar_t* szTag, const std::wstring& sDefault) const;
    int32_t GetInt(const wchar_t* tag, int32_t defaultValue) const;
    // Line breaks in the value become blanks and '<' is dropped: a value
    // must never be able to end its line or forge another tag.
    void SetValue(const wchar_t* szTag, const std::wstring& sMetaData) const;
    void SetInt(const wchar_t* tag, int32_t value) const;

    static std::wstring NormaliseTag(const wchar_t* tag);

    // Whether a writer's wizard should show its upgrade page for this store:
    // "VersionNumber" (absent: 2) above currentVersion: true;
    // equal: false; below: true when showSetting answers true or the store
    // is shared ("Shared" neither 0 nor -1). showSetting reads the machine
    // setting "ShowSchemaWarning" of the sub-key "custom" (default false,
    // written back) from the program's profile, which lies in a layer above
    // this one; it is called only for a store below the current version.
    bool ShouldShowSchemaWarning(int32_t currentVersion, const std::function<bool()>& showSetting) const;

    const file::CFileName& GetFileName() const { return _fn; }

protected:
    file::CFileName _fn;
};
