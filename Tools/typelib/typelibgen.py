#!/usr/bin/env python3
"""Generates a component server's public header and its type-library tables
from the server's type-library description (JSON).

    typelibgen.py DESCRIPTION HEADER TABLES_HEADER TABLES_SOURCE NAMESPACE

The public header holds the enums, the identifiers (LIBID_<library>,
CLSID_<class>, IID_<interface>, DIID_<event interface>) and, for each
interface whose members are described, a C++ abstract class called through
its vtable (property getters get_<Name>, putters put_<Name>, methods by
name). The tables (plat::com::CTypeLibrary) go into NAMESPACE::kTypeLibrary,
declared in TABLES_HEADER.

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


def main():
    desc_path, header_path, tables_header_path, tables_path, namespace = sys.argv[1:6]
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

    t_h = ["// The type-library tables of the server, generated with its public header.", "#pragma once", "",
           "#include <plat/com/TypeLib.h>", "", f"namespace {namespace} {{", "",
           "extern const plat::com::CTypeLibrary kTypeLibrary;", "", f"}} // namespace {namespace}", ""]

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
          "    kEnums, kInterfaces, kCoClasses};", "", f"}} // namespace {namespace}", ""]
    for path, lines in ((header_path, h), (tables_header_path, t_h), (tables_path, s)):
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
