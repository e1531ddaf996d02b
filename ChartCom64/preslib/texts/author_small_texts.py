#!/usr/bin/env python3
"""Writes the four small presentation library texts the SDK carries besides
the edition 4.0 library: text A (land and lakes), text B (lights and fog
signals), text C (traffic routes and depths) and the source data diagram
text. Each is a subset of PresLib_e4.0.0.dai beside this script, in the
edition 3.0 form: its own LBID header, the DAY, DUSK and NIGHT tables
without the MAR* colours, the look-up entries of its classes with the small
libraries' default entries, and the symbols, line styles and patterns it
names. Symbols the edition 4.0 text lacks get simple definitions written
here. Run it from anywhere; it rewrites the .dai files beside it."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
US = b"\x1f"


def walk(text):
    """The fields of a DAI text as (tag, data) pairs."""
    fields, o = [], 0
    while o < len(text):
        tag = text[o:o + 4]
        n = int(text[o + 4:o + 9].strip() or b"0")
        fields.append((tag, text[o + 9:o + 9 + n]))
        o += 9 + n
        if text[o:o + 2] == b"\r\n":
            o += 2
        elif text[o:o + 1] == b"\n":
            o += 1
    return fields


def modules(text):
    mods, cur = [], None
    for tag, data in walk(text):
        if tag == b"0001":
            cur = []
            mods.append(cur)
        if tag != b"****":
            cur.append((tag, data))
    return mods


def field(tag, data):
    return tag + b"%5d" % len(data) + data + b"\r\n"


class Writer:
    def __init__(self):
        self.out = bytearray()
        self.rcid = 0

    def module(self, fields, end=True):
        """Writes one module under the next record number; fields are
        (tag, data) pairs, or raw bytes written as they stand."""
        self.rcid += 1
        self.out += field(b"0001", b"%05d" % self.rcid)
        for f in fields:
            self.out += f if isinstance(f, bytes) else field(*f)
        if end:
            self.out += b"****    0\r\n"


class Draft:
    def __init__(self):
        with open(os.path.join(HERE, "PresLib_e4.0.0.dai"), "rb") as f:
            self.mods = modules(f.read())

    def first(self, tag):
        return [m for m in self.mods if m[1][0] == tag]

    def colours(self):
        tables = []
        for m in self.first(b"COLS"):
            keep = [f for f in m[2:] if f[1][:5] not in (b"MARBL", b"MARCY", b"MARMG", b"MARWH")]
            tables.append((m[1][1], keep))
        return tables

    def lookups(self, cls, ftyp, tables):
        found = []
        for m in self.first(b"LUPT"):
            lu = m[1][1]
            if lu[10:16] == cls and lu[16:17] == ftyp and lu[23:].rstrip(US) in tables:
                found.append(m[1:])
        return found

    def definition(self, tag, name):
        for m in self.first(tag):
            if m[2][1][:8] == name:
                return m[1:]
        return None


AREA_TABLES = (b"PLAIN_BOUNDARIES", b"SYMBOLIZED_BOUNDARIES")
POINT_TABLES = (b"SIMPLIFIED", b"PAPER_CHART")
DEFAULTS = {b"A": b"AP(QUESMRK1);LS(DASH,1,CHMGD)", b"L": b"LC(QUESMRK1)", b"P": b"SY(QUESMRK1)"}


def lbid(comment):
    return (b"LBID", b"LI00001NEWIHO" + US + b"0" + US + b"3.0.2" + US
            + b"19970718" + b"110000" + b"19970431" + b"PR" + b"19961130" + comment + US)


class Text:
    def __init__(self, draft, comment):
        self.d = draft
        self.w = Writer()
        self.w.module([lbid(comment)])
        for name, entries in draft.colours():
            self.w.module([(b"COLS", b"CS%05d" % (self.w.rcid + 1) + name[7:])] + entries)
        self.defs = []

    def default(self, ftyp, table):
        """The table's default entry as the edition 4.0 text has it, with
        the small libraries' instruction."""
        self.lookups(b"######", ftyp, (table,), 1, DEFAULTS[ftyp])

    def add_lookup(self, lupt, attc, inst, disc, lucm, cr_attc=False):
        self.w.rcid += 1
        rcid = self.w.rcid
        self.w.rcid -= 1
        data = lupt[:2] + b"%05d" % rcid + lupt[7:]
        fields = [(b"LUPT", data), b"ATTC    1\r\n" if cr_attc else (b"ATTC", attc),
                  (b"INST", inst), (b"DISC", disc), (b"LUCM", lucm)]
        self.w.module(fields)

    def lookups(self, cls, ftyp, tables, count=None, inst=None, cr_attc=False):
        for table in tables:
            found = self.d.lookups(cls, ftyp, (table,))
            if count == "plain":
                found, count = [m for m in found if m[1][1] == US], 1
            if count is not None and len(found) != count:
                sys.exit("%s %s in %s: %d entries, not %d" % (cls, ftyp, table, len(found), count))
            for m in found:
                lupt, attc, i, disc, lucm = (f[1] for f in m)
                self.add_lookup(lupt, attc, inst + US if inst else i, disc, lucm, cr_attc)

    def areas(self, entries):
        for table in AREA_TABLES:
            self.default(b"A", table)
            for cls, count, inst, cr in entries:
                self.lookups(cls, b"A", (table,), count, inst, cr)

    def copy(self, tag, names):
        header = {b"SYMB": b"SY", b"LNST": b"LS", b"PATT": b"PT"}[tag]
        for name in names:
            m = self.d.definition(tag, name)
            if m is None:
                sys.exit("%s %s is not in the edition 4.0 text" % (tag, name))
            self.write_def(tag, header, m[1:])

    def write_def(self, tag, header, fields, end=True):
        self.w.module([(tag, header + b"%05d" % (self.w.rcid + 1) + b"NIL")] + list(fields), end)

    def save(self, name, end_marker):
        out = bytes(self.w.out)
        if not end_marker:
            assert out.endswith(b"****    0\r\n")
            out = out[:-len(b"****    0\r\n")]
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(out)
        print("%s: %d bytes" % (name, len(out)))


def authored_symbol(name, explanation, colours, vectors, box=(1800, 1800, 400, 400)):
    """A vector symbol written here: pivot at 2000,2000, box left, top,
    width, height."""
    left, top, width, height = box
    symd = name + b"V" + b"%05d%05d%05d%05d%05d%05d" % (2000, 2000, width, height, left, top)
    return [(b"SYMD", symd), (b"SXPO", explanation + US), (b"SCRF", colours)] + \
        [(b"SVCT", v + US) for v in vectors]


def triangle(extra=b""):
    return b"SPA;SW2;PU2000,1800;PD2150,2200;PD1850,2200;PD2000,1800;" + extra


# Symbols of text B that the edition 4.0 text does not define. The
# lower-case variants draw as their upper-case forms; the AIS and ARPA
# targets are plain outlines in the target colours.
LOWER_CASE = [
    (b"lights91", b"LIGHTS11", b"light flare, red, paper-chart form"),
    (b"lights92", b"LIGHTS12", b"light flare, green, paper-chart form"),
    (b"lights93", b"LIGHTS13", b"light flare, yellow, paper-chart form"),
    (b"lights94", b"LIGHTS81", b"light flare, magenta, paper-chart form"),
    (b"lights95", b"LIGHTS82", b"light flare, white, paper-chart form"),
    (b"lightdf9", b"LITDEF11", b"light flare, default, paper-chart form"),
    (b"litdef21", b"LITDEF11", b"light flare, default, second form"),
    (b"fogsig91", b"FOGSIG01", b"fog signal, paper-chart form"),
    (b"rtpbcn92", b"RTPBCN02", b"radar transponder beacon, paper-chart form"),
]
TARGETS = [
    (b"AISATN01", b"AIS aid to navigation", b"ANINFO",
     [b"SPA;SW2;PU2000,1800;PD2200,2000;PD2000,2200;PD1800,2000;PD2000,1800;"]),
    (b"AISDGR01", b"AIS dangerous target", b"ACHRED", [triangle()]),
    (b"AISLST01", b"AIS lost target", b"AARPAT",
     [triangle(), b"SPA;SW2;PU1850,1850;PD2150,2150;PU2150,1850;PD1850,2150;"]),
    (b"AISSEL01", b"AIS selected target", b"AARPAT",
     [b"SPA;SW2;PU1800,1900;PD1800,1800;PD1900,1800;PU2100,1800;PD2200,1800;PD2200,1900;"
      b"PU2200,2100;PD2200,2200;PD2100,2200;PU1900,2200;PD1800,2200;PD1800,2100;"]),
    (b"AISSLP01", b"AIS sleeping target", b"AARPAT",
     [b"SPA;SW1;PU2000,1900;PD2075,2100;PD1925,2100;PD2000,1900;"], (1900, 1900, 200, 200)),
    (b"AISTRN01", b"AIS activated target, heading line", b"AARPAT",
     [triangle(b"PU2000,1800;PD2000,1600;")], (1800, 1600, 400, 600)),
    (b"AISTRN02", b"AIS activated target, turning", b"AARPAT",
     [triangle(b"PU2000,1800;PD2000,1600;PD2100,1600;")], (1800, 1600, 400, 600)),
    (b"AISTSO01", b"AIS target of own ship's class", b"ANINFO", [triangle()]),
    (b"AISVES01", b"AIS activated target", b"AARPAT", [triangle()]),
    (b"aisatn91", b"AIS aid to navigation, paper-chart form", b"ANINFO",
     [b"SPA;SW2;PU2000,1800;PD2200,2000;PD2000,2200;PD1800,2000;PD2000,1800;"]),
    (b"aissel91", b"AIS selected target, paper-chart form", b"AARPAT",
     [b"SPA;SW2;PU1800,1800;PD2200,1800;PD2200,2200;PD1800,2200;PD1800,1800;"]),
    (b"ARPATG01", b"ARPA target", b"AARPAT", [b"SPA;SW2;PU2000,2000;CI150;"], (1850, 1850, 300, 300)),
    (b"ARPONE01", b"ARPA target one-minute mark", b"AARPAT",
     [b"SPA;SW1;PU2000,2000;CI30;"], (1970, 1970, 60, 60)),
    (b"ARPSIX01", b"ARPA target six-minute mark", b"AARPAT",
     [b"SPA;SW2;PU2000,2000;CI50;"], (1950, 1950, 100, 100)),
    (b"arpatg91", b"ARPA target, paper-chart form", b"AARPAT",
     [b"SPA;SW2;PU2000,2000;CI150;"], (1850, 1850, 300, 300)),
]
B_FROM_DRAFT = [b"FOGSIG01", b"LIGHTS11", b"LIGHTS12", b"LIGHTS13", b"LIGHTS81", b"LIGHTS82",
                b"LITDEF11", b"LITFLT01", b"LITFLT02", b"LITVES01", b"LITVES02", b"NORTHAR1",
                b"QUESMRK1", b"RTPBCN02"]


def text_a(d):
    t = Text(d, b"Official IHO Presentation Library for ECDIS Ed3.0")
    t.areas([(b"LNDARE", 1, None, True), (b"LAKARE", 1, None, False)])
    t.default(b"L", b"LINES")
    for table in POINT_TABLES:
        t.default(b"P", table)
    t.copy(b"LNST", [b"QUESMRK1"])
    t.copy(b"PATT", [b"QUESMRK1"])
    t.copy(b"SYMB", [b"NORTHAR1", b"QUESMRK1"])
    t.save("PresLib_Ed30A.dai", end_marker=False)


def text_b(d):
    t = Text(d, b"Official IHO Presentation Library for ECDIS Ed3.0")
    t.areas([(b"LAKARE", 1, None, False)])
    t.default(b"L", b"LINES")
    for table in POINT_TABLES:
        t.default(b"P", table)
        t.lookups(b"FOGSIG", b"P", (table,), 1)
        t.lookups(b"LIGHTS", b"P", (table,), 1)
    t.copy(b"LNST", [b"QUESMRK1"])
    t.copy(b"PATT", [b"QUESMRK1"])
    symbols = {}
    for name in B_FROM_DRAFT:
        symbols[name] = d.definition(b"SYMB", name)[1:]
    for name, upper, explanation in LOWER_CASE:
        fields = list(d.definition(b"SYMB", upper)[1:])
        fields[0] = (b"SYMD", name + fields[0][1][8:])
        fields[1] = (b"SXPO", explanation + US)
        symbols[name] = fields
    for entry in TARGETS:
        name, explanation, colours, vectors = entry[:4]
        box = entry[4] if len(entry) > 4 else (1800, 1800, 400, 400)
        symbols[name] = authored_symbol(name, explanation, colours, vectors, box)
    assert len(symbols) == 38, len(symbols)
    # Upper-case names first, in name order, then the lower-case ones.
    names = sorted(symbols, key=lambda n: (n[:1].islower(), n))
    for name in names:
        t.write_def(b"SYMB", b"SY", symbols[name])
    t.save("PresLib_Ed30B.dai", end_marker=False)


def text_c(d):
    t = Text(d, b"Official IHO Presentation Library for ECDIS Ed3.0")
    t.areas([(b"DEPARE", 2, None, False), (b"DWRTPT", 5, None, False), (b"ISTZNE", 1, None, False),
             (b"LAKARE", 1, None, False), (b"PRCARE", 1, None, False), (b"TSEZNE", 1, None, False),
             (b"SLCONS", 1, None, False)])
    t.default(b"L", b"LINES")
    for cls, count in ((b"TSSBND", 1), (b"COALNE", 5), (b"DEPARE", 1), (b"DEPCNT", 1), (b"SLCONS", 1)):
        t.lookups(cls, b"L", (b"LINES",), count)
    for table in POINT_TABLES:
        t.default(b"P", table)
        t.lookups(b"PRCARE", b"P", (table,), 1)
        t.lookups(b"SLCONS", b"P", (table,), 1)
    t.copy(b"LNST", [b"DWRUTE51", b"QUESMRK1", b"PRCARE51", b"RESARE51"])
    t.copy(b"PATT", [b"QUESMRK1", b"PRTSUR01", b"TSSJCT02"])
    t.copy(b"SYMB", [b"DWRTPT51", b"DWRUTE51", b"ITZARE51", b"NORTHAR1", b"QUESMRK1", b"PRCARE12",
                     b"PRCARE51", b"TSLDEF51", b"TSSLPT51", b"MORFAC03"])
    t.save("PresLib_Ed30C.dai", end_marker=True)


def text_sdd(d):
    t = Text(d, b"Presentation Library for Source Data Diagrams Ed3.0")
    t.areas([(b"LNDARE", 1, None, True), (b"LAKARE", 1, None, False), (b"DEPARE", 2, None, False),
             (b"DRGARE", 1, None, False), (b"M_COVR", 1, b"CS(DATCVR03)", False),
             (b"M_QUAL", "plain", b"CS(sdd___01)", True), (b"M_SREL", 1, b"CS(sdd___01)", True)])
    t.default(b"L", b"LINES")
    for table in POINT_TABLES:
        t.default(b"P", table)
    t.copy(b"LNST", [b"QUESMRK1", b"NONHODAT", b"SCLBDY51"])
    t.copy(b"PATT", [b"QUESMRK1", b"PRTSUR01", b"DIAMOND1", b"DRGARE01"])
    t.copy(b"SYMB", [b"NORTHAR1", b"QUESMRK1"])
    t.save("PresLib_SDD30.dai", end_marker=False)


def main():
    d = Draft()
    text_a(d)
    text_b(d)
    text_c(d)
    text_sdd(d)


if __name__ == "__main__":
    main()
