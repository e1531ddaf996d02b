#!/usr/bin/env python3
"""Generates a component server's public header and its type-library tables
from the server's type-library description (JSON).

    typelibgen.py DESCRIPTION HEADER TABLES_HEADER TABLES_SOURCE NAMESPACE [PROXY_HEADER]

The public header holds the enums, the identifiers (LIBID_<library>,
CLSID_<class>, IID_<interface>, DIID_<event interface>) and, for each
interface whose members are described, a C++ abstract class called through
its vtable (property getters get_<Name>, putters put_<Name>, methods by
name). The tables (plat::com::CTypeLibrary) go into NAMESPACE::kTypeLibrary,
declared in TABLES_HEADER.

With PROXY_HEADER, the client's proxies go there too: for each dual
interface a class NAMESPACE::proxy::C<Interface>Proxy implementing the
interface over an IDispatch (each member an Invoke with its dispid), and its
registration with the component layer (plat/com/DispatchProxy.h), so that an
object a client reaches over a local server answers for the interface.

A uuid given as its first group only takes the rest of the library's uuid.
"""
import json
import sys


def expand(uuid, tail):
    return uuid if "-" in uuid else uuid + tail


def guid_init(uuid):
    h = uuid.replace("-", "")
    if len(h) != 32:
        raise SystemExit(f"bad uuid {uuid}")
    d4 = ", ".join(f"0x{h[16 + 2 * i:18 + 2 * i]}" for i in range(8))
    return f"{{0x{h[0:8]}, 0x{h[8:12]}, 0x{h[12:16]}, {{{d4}}}}}"


def wstr(text):
    if text is None:
        return "nullptr"
    return 'L"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


TYPES = {"long": "int32_t", "short": "int16_t", "BSTR": "plat::com::BSTR", "VARIANT": "plat::com::VARIANT",
         "VARIANT_BOOL": "plat::com::VARIANT_BOOL", "IDispatch": "plat::com::IDispatch",
         "IUnknown": "plat::com::IUnknown", "OLE_HANDLE": "uint32_t", "float": "float", "double": "double",
         "ULONG_PTR": "ULONG_PTR", "DATE": "double", "unsigned long": "uint32_t"}


def cpp_type(t):
    stars = len(t) - len(t.rstrip("*"))
    base = t.rstrip("*")
    return TYPES.get(base, base) + "*" * stars


def member_decl(m):
    prefix = {"propget": "get_", "propput": "put_", "method": ""}[m["kind"]]
    params = ", ".join(f"{cpp_type(t)} {n}" for t, n, _ in m.get("params", []))
    return f"    virtual plat::com::HRESULT {prefix}{m['name']}({params}) = 0;"


# How late binding takes an [in] parameter of a scalar type out of its
# VARIANT: the type the argument is converted to and the field then read.
IN_SCALARS = {"long": ("VT_I4", "lVal"), "short": ("VT_I2", "iVal"), "unsigned char": ("VT_UI1", "bVal"),
              "unsigned long": ("VT_UI4", "ulVal"), "OLE_HANDLE": ("VT_UI4", "ulVal"),
              "float": ("VT_R4", "fltVal"), "double": ("VT_R8", "dblVal"), "DATE": ("VT_R8", "dblVal"),
              "VARIANT_BOOL": ("VT_BOOL", "boolVal"), "BSTR": ("VT_BSTR", "bstrVal")}
# The VARIANT type an [out] value of a scalar type goes back in.
OUT_SCALARS = {"long": "VT_I4", "short": "VT_I2", "unsigned char": "VT_UI1", "unsigned long": "VT_UI4",
               "OLE_HANDLE": "VT_UI4", "float": "VT_R4", "double": "VT_R8", "DATE": "VT_R8",
               "VARIANT_BOOL": "VT_BOOL", "ULONG_PTR": "VT_UI8"}


def dispatch_case(iface, m, enum_names, interface_names):
    """The statements that serve one member late-bound, or None when a
    parameter has a type late binding does not carry."""
    params = m.get("params", [])
    body, args, after = [], [], []
    position = 0
    retval = None
    for n, (t, name, attrs) in enumerate(params):
        flags = attrs.split(",")
        base = t.rstrip("*")
        stars = len(t) - len(base)
        if "retval" in flags:
            retval = (base, stars, n)
            args.append(f"&r")
            continue
        if "out" in flags:
            if stars != 1 or not (base in OUT_SCALARS or base in enum_names):
                return None
            body.append(f"        {cpp_type(base)} o{n}{{}};")
            args.append(f"&o{n}")
            vt = OUT_SCALARS.get(base, "VT_I4")
            cast = "double" if vt in ("VT_R4", "VT_R8") else "int64_t"
            after.append(f"        Store(Argument(call, {position}), plat::com::{vt}, static_cast<{cast}>(o{n}));")
            position += 1
            continue
        if stars == 0 and base in IN_SCALARS:
            vt, field = IN_SCALARS[base]
            body += [f"        plat::com::CComVariant v{n};",
                     f"        if (plat::com::FAILED(hr = Convert(call, {position}, plat::com::{vt}, v{n})))", "            return hr;"]
            args.append(f"v{n}.{field}")
        elif stars == 0 and base in enum_names:
            body += [f"        plat::com::CComVariant v{n};",
                     f"        if (plat::com::FAILED(hr = Convert(call, {position}, plat::com::VT_I4, v{n})))", "            return hr;"]
            args.append(f"static_cast<{base}>(v{n}.lVal)")
        elif stars == 0 and base == "VARIANT":
            args.append(f"Argument(call, {position})")
        elif stars == 1 and base in interface_names:
            body += [f"        CHeld<{base}> i{n};",
                     f"        if (plat::com::FAILED(hr = ConvertInterface(call, {position}, IID_{base}, i{n}.Out())))",
                     "            return hr;"]
            args.append(f"i{n}.Get()")
        else:
            return None
        position += 1
    head = [f"        if (plat::com::FAILED(hr = CheckArguments(call, {position})))", "            return hr;"]
    call_line = "        call.memberCalled = true;\n" + f"        hr = target->{ {'propget': 'get_', 'propput': 'put_', 'method': ''}[m['kind']] }{m['name']}({', '.join(args)});"
    if retval is None:
        return head + body + [call_line, "        if (plat::com::FAILED(hr))", "            return hr;"] + after + ["        return hr;"]
    base, stars, n = retval
    if stars == 1 and base == "BSTR":
        decl, ret = "plat::com::BSTR r = nullptr;", "ReturnText(call, r);"
    elif stars == 1 and base == "VARIANT":
        decl, ret = "plat::com::VARIANT r;", "ReturnVariant(call, r);"
    elif stars == 1 and (base in OUT_SCALARS or base in enum_names):
        decl, ret = f"{cpp_type(base)} r{{}};", f"Return(call, plat::com::{OUT_SCALARS.get(base, 'VT_I4')}, r);"
    elif stars == 2 and base == "IUnknown":
        decl, ret = "plat::com::IUnknown* r = nullptr;", "ReturnUnknown(call, r);"
    elif stars == 2 and (base in interface_names or base == "IDispatch"):
        decl, ret = f"{cpp_type(base)}* r = nullptr;", "ReturnObject(call, r);"
    else:
        return None
    return (head + body + [f"        {decl}", call_line, "        if (plat::com::FAILED(hr))", "            return hr;"] + after +
            [f"        {ret}", "        return hr;"])


def dispatch_function(iface, enum_names, interface_names):
    """A dispatcher for the interface: the member of the dispid that the
    flags ask for, called through the vtable."""
    name = iface["name"]
    out = [f"plat::com::HRESULT DispatchInvoke({name}* target, plat::com::DISPID dispid, plat::com::dispatch::SCall& call)",
           "{", "    using namespace plat::com::dispatch;", "    plat::com::HRESULT hr = plat::com::S_OK;",
           "    (void)hr;", "    switch (dispid) {"]
    by_dispid = {}
    for m in iface["members"]:
        by_dispid.setdefault(m["dispid"], []).append(m)
    for dispid, members in by_dispid.items():
        out.append(f"    case {dispid}:")
        for m in members:
            test = {"propget": "IsGet", "propput": "IsPut", "method": "IsMethod"}[m["kind"]]
            case = dispatch_case(iface, m, enum_names, interface_names)
            if case is None:
                continue
            out += [f"        if ({test}(call.flags)) {{"] + ["    " + line for line in case] + ["        }"]
        out.append("        break;")
    out += ["    default:", "        break;", "    }", "    return plat::com::DISP_E_MEMBERNOTFOUND;", "}", ""]
    return out


def reporting_wrapper(iface):
    """A class template over an implementation of the interface that makes
    every failing member leave error information: each member calls the
    implementation through Base::ReportFailure with the member's name."""
    name = iface["name"]
    out = [f"template <class Base>", f"class CReportingOn_{name} : public Base {{", "public:"]
    for m in iface["members"]:
        prefix = {"propget": "get_", "propput": "put_", "method": ""}[m["kind"]]
        params = m.get("params", [])
        decl = ", ".join(f"{cpp_type(t)} a{n}" for n, (t, _, _) in enumerate(params))
        args = ", ".join(f"a{n}" for n in range(len(params)))
        out += [f"    plat::com::HRESULT {prefix}{m['name']}({decl}) override",
                "    {",
                f"        return Base::ReportFailure(L\"{m['name']}\", [&] {{ return Base::{prefix}{m['name']}({args}); }});",
                "    }"]
    out += ["};", "template <>", f"struct ReportingOn<{name}> {{", "    template <class Base>",
            f"    using type = CReportingOn_{name}<Base>;", "};", ""]
    return out


# How a proxy puts an [in] parameter into its VARIANT.
PROXY_IN = {"BSTR": "plat::com::proxy::InText({})", "long": "plat::com::proxy::InInt32({})",
            "short": "plat::com::proxy::InInt16({})", "double": "plat::com::proxy::InDouble({})",
            "DATE": "plat::com::proxy::InDouble({})", "float": "plat::com::proxy::InDouble({})",
            "VARIANT_BOOL": "plat::com::proxy::InBool({})", "VARIANT": "{}",
            "IDispatch*": "plat::com::proxy::InObject({})", "IUnknown*": "plat::com::proxy::InUnknown({})"}
# How a proxy takes its return value out of the result.
PROXY_OUT = {"BSTR": "plat::com::proxy::TakeText(r, {})",
             "long": "plat::com::proxy::TakeNumber<int32_t, plat::com::VT_I4>(r, {})",
             "short": "plat::com::proxy::TakeNumber<int16_t, plat::com::VT_I2>(r, {})",
             "double": "plat::com::proxy::TakeNumber<double, plat::com::VT_R8>(r, {})",
             "DATE": "plat::com::proxy::TakeNumber<double, plat::com::VT_R8>(r, {})",
             "VARIANT_BOOL": "plat::com::proxy::TakeNumber<plat::com::VARIANT_BOOL, plat::com::VT_BOOL>(r, {})",
             "VARIANT": "plat::com::proxy::TakeVariant(r, {})",
             "IDispatch*": "plat::com::proxy::TakeObject(r, plat::com::IID_IDispatch, reinterpret_cast<void**>({}))",
             "IUnknown*": "plat::com::proxy::TakeObject(r, plat::com::IID_IUnknown, reinterpret_cast<void**>({}))"}


def proxy_member(m, enum_names, interface_names):
    """One member of a proxy: its arguments into VARIANTs, Invoke with the
    dispid, the return value taken out; E_NOTIMPL for a member with a
    parameter late binding does not carry."""
    prefix = {"propget": "get_", "propput": "put_", "method": ""}[m["kind"]]
    flags = {"propget": "plat::com::DISPATCH_PROPERTYGET", "propput": "plat::com::DISPATCH_PROPERTYPUT",
             "method": "plat::com::DISPATCH_METHOD"}[m["kind"]]
    params = m.get("params", [])
    decl = ", ".join(f"{cpp_type(t)} {n}" for t, n, _ in params)
    head = f"    plat::com::HRESULT {prefix}{m['name']}({decl}) override"
    ins, retval = [], None
    supported = True
    for t, name, attrs in params:
        flags_of = attrs.split(",")
        base = t.rstrip("*")
        stars = len(t) - len(base)
        if "retval" in flags_of:
            key = base + "*" * (stars - 1)
            if key in PROXY_OUT:
                retval = (name, PROXY_OUT[key].format(name))
            elif stars == 1 and base in enum_names:
                retval = (name, f"plat::com::proxy::TakeNumber<{base}, plat::com::VT_I4>(r, {name})")
            elif stars == 2 and base in interface_names:
                retval = (name, f"plat::com::proxy::TakeObject(r, IID_{base}, reinterpret_cast<void**>({name}))")
            else:
                supported = False
            continue
        if "out" in flags_of:
            supported = False
            continue
        key = base + "*" * stars
        if key in PROXY_IN:
            ins.append(PROXY_IN[key].format(name))
        elif stars == 0 and base in enum_names:
            ins.append(f"plat::com::proxy::InInt32(static_cast<int32_t>({name}))")
        elif stars == 1 and base in interface_names:
            ins.append(f"plat::com::proxy::InObject({name})")
        else:
            supported = False
    if not supported:
        unused = "".join(f"        (void){n};\n" for _, n, _ in params)
        return [head, "    {", unused.rstrip("\n"), "        return plat::com::E_NOTIMPL;", "    }"] if params else \
            [head, "    {", "        return plat::com::E_NOTIMPL;", "    }"]
    body = [head, "    {"]
    if retval:
        body += [f"        if (!{retval[0]})", "            return plat::com::E_POINTER;"]
    if ins:
        body.append(f"        plat::com::VARIANT a[] = {{{', '.join(ins)}}};")
    args = "a" if ins else "nullptr"
    if retval:
        body += ["        plat::com::VARIANT r;",
                 f"        const plat::com::HRESULT hr = plat::com::proxy::CallMember(Inner(), {m['dispid']}, {flags}, {args}, {len(ins)}, &r);",
                 "        if (plat::com::FAILED(hr))", "            return hr;",
                 f"        return {retval[1]};"]
    else:
        body.append(f"        return plat::com::proxy::CallMember(Inner(), {m['dispid']}, {flags}, {args}, {len(ins)}, nullptr);")
    return body + ["    }"]


def proxy_header(header_name, namespace, dual, enum_names, interface_names):
    out = ["// The client's proxies of the component library's dual interfaces, generated",
           "// with its public header: each implements its interface over an IDispatch",
           "// (every member an Invoke with its dispid) and is registered with the",
           "// component layer, so that an object reached over a local server answers",
           "// QueryInterface for the interface.", "#pragma once", "",
           f"#include <{header_name}>", "", "#include <plat/com/DispatchProxy.h>", "",
           f"namespace {namespace}::proxy {{", ""]
    for i in dual:
        name = i["name"]
        cls = f"C{name}Proxy"
        out += [f"class {cls} final : public plat::com::proxy::CDispatchProxy<{name}> {{", "public:",
                f"    explicit {cls}(plat::com::IDispatch* inner) : CDispatchProxy(inner, IID_{name}) {{}}",
                "    static plat::com::IUnknown* Make(plat::com::IDispatch* inner)", "    {",
                f"        auto* made = new {cls}(inner);", "        made->AddRef();",
                f"        return static_cast<{name}*>(made);", "    }", ""]
        for m in i["members"]:
            out += proxy_member(m, enum_names, interface_names)
        out += ["};", "",
                f"inline const bool k{name}ProxyRegistered = plat::com::RegisterDispatchProxy(IID_{name}, &{cls}::Make);",
                ""]
    out += [f"}} // namespace {namespace}::proxy", ""]
    return out


def main():
    desc_path, header_path, tables_header_path, tables_path, namespace = sys.argv[1:6]
    proxy_path = sys.argv[6] if len(sys.argv) > 6 else None
    with open(desc_path, encoding="utf-8") as f:
        doc = json.load(f)
    lib = doc["library"]
    libuuid = lib["uuid"]
    tail = libuuid[libuuid.index("-"):]
    major, minor = (int(x) for x in lib["version"].split("."))
    interfaces = doc.get("interfaces", [])
    coclasses = doc.get("coclasses", [])
    enums = doc.get("enums", [])
    by_name = {i["name"]: i for i in interfaces}

    h = [f"// The public interface of the {lib['name']} {lib['version']} component library, generated from",
         "// its type-library description: enums, identifiers and the interfaces clients call.",
         "#pragma once", "", "#include <plat/com/Unknown.h>", "", "#include <cstdint>", "",
         "// An unsigned integer as wide as a pointer.",
         "using ULONG_PTR = std::uintptr_t;", "", "// Enums.", ""]
    for e in enums:
        h.append(f"enum {e['name']} : int32_t {{")
        for name, value, help_text in e["values"]:
            h.append(f"    {name} = {value},{'  // ' + help_text if help_text else ''}")
        h += ["};", ""]
    h += ["// Identifiers.", "",
          f"inline constexpr plat::com::GUID LIBID_{lib['name']}{guid_init(libuuid)};"]
    for i in interfaces:
        kind = "DIID" if i.get("dispinterface") else "IID"
        h.append(f"inline constexpr plat::com::GUID {kind}_{i['name']}{guid_init(expand(i['uuid'], tail))};")
    for c in coclasses:
        h.append(f"inline constexpr plat::com::GUID CLSID_{c['name']}{guid_init(expand(c['uuid'], tail))};")
    h += ["", "// Interfaces.", ""]
    # Declared first, so that members may name interfaces described later.
    declared = [i["name"] for i in interfaces if not i.get("dispinterface")]
    h += [f"class {name};" for name in declared] + ([""] if declared else [])
    for i in interfaces:
        if "members" not in i or i.get("dispinterface"):
            continue
        if i.get("help"):
            h.append(f"// {i['help']}")
        h.append(f"class {i['name']} : public plat::com::IDispatch {{")
        h.append("public:")
        for m in i["members"]:
            h.append(member_decl(m))
        h += ["", "protected:", f"    ~{i['name']}() = default;", "};", ""]

    header_name = header_path.split("/")[-1]
    dual = [i for i in interfaces if i.get("members") and not i.get("dispinterface")]
    t_h = ["// The type-library tables of the server, generated with its public header, and",
           "// the late-bound side of each dual interface: DispatchInvoke calls the member",
           "// of a dispid that the call's flags ask for through the vtable, its arguments",
           "// taken out of the call's VARIANTs and its results put back in them.", "#pragma once", "",
           f"#include <{header_name}>", "", "#include <plat/com/Dispatch.h>", "#include <plat/com/ErrorInfo.h>", "#include <plat/com/TypeLib.h>", "",
           "#include <optional>", "",
           f"namespace {namespace} {{", "", "extern const plat::com::CTypeLibrary kTypeLibrary;", ""]
    t_h += [f"plat::com::HRESULT DispatchInvoke({i['name']}* target, plat::com::DISPID dispid, "
            "plat::com::dispatch::SCall& call);" for i in dual]
    t_h += ["// An interface the library does not describe has no late-bound members.", "template <class Itf>",
            "plat::com::HRESULT DispatchInvoke(Itf*, plat::com::DISPID, plat::com::dispatch::SCall&)", "{",
            "    return plat::com::DISP_E_MEMBERNOTFOUND;", "}", "",
            "// The implementation class of an interface with its failures reported (an",
            "// interface the library does not describe: the class as it is).", "template <class Itf>",
            "struct ReportingOn {", "    template <class Base>", "    using type = Base;", "};", ""]
    for i in dual:
        t_h += reporting_wrapper(i)
    t_h += [f"}} // namespace {namespace}", ""]

    kinds = {"propget": "PropertyGet", "propput": "PropertyPut", "method": "Method"}
    s = ["// Generated from the type-library description; do not edit.",
         f'#include "{tables_header_path.split("/")[-1]}"', "", f"namespace {namespace} {{", "", "namespace {", ""]
    for n, e in enumerate(enums):
        s.append(f"constexpr plat::com::CTypeLibEnumValue kEnum{n}[] = {{")
        for name, value, help_text in e["values"]:
            s.append(f"    {{{wstr(name)}, {value}, {wstr(help_text)}}},")
        s += ["};", ""]
    s.append("constexpr plat::com::CTypeLibEnum kEnums[] = {")
    for n, e in enumerate(enums):
        s.append(f"    {{{wstr(e['name'])}, kEnum{n}}},")
    s += ["};", ""]
    for n, i in enumerate(interfaces):
        if i.get("members"):
            s.append(f"constexpr plat::com::CTypeLibMember kMembers{n}[] = {{")
            for m in i["members"]:
                s.append(f"    {{{wstr(m['name'])}, {m['dispid']}, plat::com::CTypeLibMember::Kind::{kinds[m['kind']]},"
                         f" {wstr(m.get('help'))}}},")
            s += ["};", ""]
    s.append("} // namespace")
    s.append("")
    s.append("const plat::com::CTypeLibInterface kInterfaces[] = {")
    for n, i in enumerate(interfaces):
        members = f"kMembers{n}" if i.get("members") else "{}"
        s.append(f"    {{{wstr(i['name'])}, {guid_init(expand(i['uuid'], tail))}, {str(not i.get('dispinterface')).lower()},"
                 f" {str(bool(i.get('hidden'))).lower()}, {wstr(i.get('help'))}, {members}}},")
    s += ["};", ""]
    index = {i["name"]: n for n, i in enumerate(interfaces)}
    s.append("const plat::com::CTypeLibCoClass kCoClasses[] = {")
    for c in coclasses:
        default = f"&kInterfaces[{index[c['default']]}]"
        source = f"&kInterfaces[{index[c['source']]}]" if c.get("source") else "nullptr"
        cloneable = "ICloneable" in c.get("implements", [])
        s.append(f"    {{{wstr(c['name'])}, {guid_init(expand(c['uuid'], tail))}, {str(c['creatable']).lower()},"
                 f" {wstr(c.get('help'))}, {default}, {source}, {str(cloneable).lower()}}},")
    s += ["};", ""]
    s += ["const plat::com::CTypeLibrary kTypeLibrary{",
          f"    {wstr(lib['name'])}, {guid_init(libuuid)}, {major}, {minor}, {lib['lcid']}, {wstr(lib.get('help'))},",
          "    kEnums, kInterfaces, kCoClasses};", ""]
    enum_names = {e["name"] for e in enums}
    interface_names = {i["name"] for i in interfaces if not i.get("dispinterface")}
    for i in dual:
        s += dispatch_function(i, enum_names, interface_names)
    s += [f"}} // namespace {namespace}", ""]
    outputs = [(header_path, h), (tables_header_path, t_h), (tables_path, s)]
    if proxy_path:
        outputs.append((proxy_path, proxy_header(header_name, namespace, dual, enum_names, interface_names)))
    for path, lines in outputs:
        text = "\n".join(lines) + "\n"
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except OSError:
            pass
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
