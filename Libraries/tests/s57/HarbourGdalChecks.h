// The lights and associations of the harbour cell US5HA24M against GDAL's
// reading of the same file (fixtures/US5HA24M_*.txt, which name their
// ogrinfo commands): shared by the tests on features made from the cell's
// records and on the cell the importer installs and reads back from its
// cell file. A feature of the listing is found through the caller's look-up.
#pragma once

#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace s57test {

// One feature of an ogrinfo listing: its fields by name, as printed.
using OgrFields = std::map<std::string, std::string>;

inline std::vector<OgrFields> ReadOgrListing(const std::filesystem::path& file)
{
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<OgrFields> features;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        // "  NAME (Type) = value"
        const size_t open = line.find(" ("), equals = line.find(") = ");
        if (line.rfind("  ", 0) != 0 || open == std::string::npos || equals == std::string::npos || features.empty())
            continue;
        features.back()[line.substr(2, open - 2)] = line.substr(equals + 4);
    }
    return features;
}

// The values of a printed list "(n:a,b,c)".
inline std::vector<std::string> OgrList(const std::string& text)
{
    std::vector<std::string> items;
    const size_t colon = text.find(':');
    if (colon == std::string::npos || text.size() < colon + 2)
        return items;
    std::stringstream rest(text.substr(colon + 1, text.size() - colon - 2));
    for (std::string item; std::getline(rest, item, ',');)
        items.push_back(item);
    return items;
}

// The record fields GDAL adds to every feature; all other fields are the
// feature's attributes.
inline bool IsOgrRecordField(const std::string& name)
{
    static const std::set<std::string> kRecordFields = {"RCID", "PRIM", "GRUP",      "OBJL",     "RVER", "AGEN",
                                                        "FIDN", "FIDS", "LNAM",      "LNAM_REFS", "FFPT_RIND"};
    return kRecordFields.count(name) != 0;
}

inline std::string LongNameText(const s57::SFoid& foid)
{
    char text[17];
    std::snprintf(text, sizeof text, "%04X%08X%04X", foid.agen, foid.fidn, foid.fids);
    return text;
}

// The feature of the cell under test that GDAL listed with these fields.
using FeatureForOgr = std::function<const s57::CFeature*(const OgrFields&)>;

// Reads the listing, which must hold `count` features, and hands each with
// the feature found for it to `check`; a feature not found fails the test.
inline void ForEachListed(const std::filesystem::path& listing, size_t count, const FeatureForOgr& find,
                          const std::function<void(const OgrFields&, const s57::CFeature&)>& check)
{
    const auto features = ReadOgrListing(listing);
    ASSERT_EQ(features.size(), count) << listing;
    for (const OgrFields& gdal : features) {
        SCOPED_TRACE("RCID " + gdal.at("RCID"));
        const s57::CFeature* f = find(gdal);
        ASSERT_NE(f, nullptr);
        check(gdal, *f);
    }
}

// The LIGHTS listing: 18 lights; for each, VALNMR and SIGPER through
// GetAttributeDouble and COLOUR through GetAttributeList read as GDAL prints
// them, and the attribute iterator yields exactly the attributes GDAL shows
// set, texts as GDAL prints them.
inline void ExpectHarbourLightsAsGdal(const std::filesystem::path& fixtures, const FeatureForOgr& find)
{
    ForEachListed(fixtures / "US5HA24M_LIGHTS.txt", 18, find, [](const OgrFields& gdal, const s57::CFeature& f) {
        constexpr uint16_t kColour = 75, kSigper = 142, kValnmr = 178;
        ASSERT_EQ(f.ObjectCode(), 75u);

        for (const auto& [acronym, code] : {std::pair{"VALNMR", kValnmr}, std::pair{"SIGPER", kSigper}}) {
            double value = -1;
            const bool read = f.GetAttributeDouble(code, value);
            if (gdal.count(acronym) != 0) {
                EXPECT_TRUE(read) << acronym;
                EXPECT_EQ(value, std::stod(gdal.at(acronym))) << acronym;
            } else {
                EXPECT_FALSE(read) << acronym;
                EXPECT_EQ(value, -1) << acronym;
            }
        }
        s57::CAttributeValueList colours;
        ASSERT_EQ(f.GetAttributeList(kColour, colours), gdal.count("COLOUR") != 0);
        std::vector<std::string> ourColours;
        for (uint16_t v : colours.Values())
            ourColours.push_back(std::to_string(v));
        if (gdal.count("COLOUR") != 0) {
            EXPECT_EQ(ourColours, OgrList(gdal.at("COLOUR")));
        }

        const auto narrow = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
        std::map<std::string, std::wstring> walked;
        for (s57::CFeature::CAttributeIterator it(f); it.Next();)
            walked[narrow(s57::CAttribute::GetAcronym(s57::AttributeCode(it.Code())))] = it.Value();
        std::set<std::string> gdalNames, ourNames;
        for (const auto& [name, value] : gdal)
            if (!IsOgrRecordField(name))
                gdalNames.insert(name);
        for (const auto& [name, value] : walked)
            ourNames.insert(name);
        EXPECT_EQ(ourNames, gdalNames);
        for (const char* text : {"SIGSEQ", "SIGGRP", "SORIND", "SORDAT"})
            if (gdal.count(text) != 0 && walked.count(text) != 0) {
                EXPECT_EQ(narrow(walked.at(text)), gdal.at(text)) << text;
            }
    });
}

// The C_ASSO listing: 7 associations, each with GDAL's long name and its
// slaves in GDAL's LNAM_REFS order.
inline void ExpectHarbourAssociationsAsGdal(const std::filesystem::path& fixtures, const FeatureForOgr& find)
{
    ForEachListed(fixtures / "US5HA24M_C_ASSO.txt", 7, find, [](const OgrFields& gdal, const s57::CFeature& f) {
        EXPECT_EQ(LongNameText(f.Foid()), gdal.at("LNAM"));
        std::vector<std::string> slaves;
        for (s57::CFeature::CSlaveIterator it(f); it.Next();)
            slaves.push_back(LongNameText(it.Current()->Foid()));
        EXPECT_EQ(slaves, OgrList(gdal.at("LNAM_REFS")));
    });
}

} // namespace s57test
