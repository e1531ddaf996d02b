// What a server's type library says about itself, as tables compiled into
// the server: the library's identity, its enums, its interfaces with their
// members and dispids, and its classes. The tables and the server's public
// header are generated together from one description
// (Tools/typelib/typelibgen.py), so the two cannot disagree.
#pragma once

#include <plat/com/Dispatch.h>
#include <plat/com/Unknown.h>

#include <cstdint>
#include <cwctype>
#include <span>

namespace plat::com {

struct CTypeLibEnumValue {
    const wchar_t* name;
    int32_t value;
    const wchar_t* help; // null when none
};

struct CTypeLibEnum {
    const wchar_t* name;
    std::span<const CTypeLibEnumValue> values;
};

struct CTypeLibMember {
    enum class Kind { Method, PropertyGet, PropertyPut };
    const wchar_t* name;
    DISPID dispid;
    Kind kind;
    const wchar_t* help; // null when none
};

struct CTypeLibInterface {
    const wchar_t* name;
    GUID iid;
    bool dual;             // false: dispatch-only (event interfaces)
    bool hidden;
    const wchar_t* help;   // null when none
    std::span<const CTypeLibMember> members;
};

struct CTypeLibCoClass {
    const wchar_t* name;
    GUID clsid;
    bool creatable;
    const wchar_t* help;                  // null when none
    const CTypeLibInterface* defaultInterface;
    const CTypeLibInterface* source;      // default source interface, null when none
    bool cloneable;                       // also implements System.ICloneable
};

struct CTypeLibrary {
    const wchar_t* name;
    GUID libid;
    uint16_t majorVersion;
    uint16_t minorVersion;
    LCID locale;
    const wchar_t* help;
    std::span<const CTypeLibEnum> enums;
    std::span<const CTypeLibInterface> interfaces;
    std::span<const CTypeLibCoClass> coclasses;

    const CTypeLibCoClass* FindCoClass(const GUID& clsid) const
    {
        for (const CTypeLibCoClass& c : coclasses)
            if (SameGuid(c.clsid, clsid))
                return &c;
        return nullptr;
    }
    const CTypeLibInterface* FindInterface(const GUID& iid) const
    {
        for (const CTypeLibInterface& i : interfaces)
            if (SameGuid(i.iid, iid))
                return &i;
        return nullptr;
    }
    // GetIDsOfNames over the tables: the dispid of the interface's member
    // named names[0], compared case-blind. Named arguments are not taken, so
    // no other name has a number.
    HRESULT IdsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count, DISPID* dispids) const
    {
        if (!names || !dispids)
            return E_POINTER;
        if (count == 0)
            return E_INVALIDARG;
        for (uint32_t i = 0; i < count; ++i)
            dispids[i] = DISPID_UNKNOWN;
        const CTypeLibInterface* itf = FindInterface(iid);
        if (itf && names[0])
            for (const CTypeLibMember& member : itf->members)
                if (SameName(names[0], member.name)) {
                    dispids[0] = member.dispid;
                    break;
                }
        return dispids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }

private:
    static bool SameName(const char16_t* asked, const wchar_t* member)
    {
        for (; *asked && *member; ++asked, ++member)
            if (std::towlower(static_cast<wint_t>(*asked)) != std::towlower(static_cast<wint_t>(*member)))
                return false;
        return *asked == 0 && *member == 0;
    }
};

} // namespace plat::com
