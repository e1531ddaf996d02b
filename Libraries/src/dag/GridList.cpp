/*
 * Builds the lists of grid position formats: national grids in one, UTM and MGRS grids in the
 * other. Each call makes new format objects held by shared pointers, so no two calls return the
 * same object. The overload without arguments reads one stored setting and hands it to the
 * overload that builds the list.
 */
#include <dag/GridList.h>

#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridTransMercator.h>
#include <dag/LatLonFmtGridUTM.h>
#include <qvx/ProfilePrivate.h>

namespace dag {

NationalGridList GetNationalGrids()
{
    // The flag beside each format is false for the Num and OSI formats and true for the rest.
    NationalGridList list;
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorBNGRef>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorBNGNum>(), false);
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorINGRef>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorINGNum>(), false);
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorINGRefOSI>(), false);
    list.emplace_back(std::make_shared<CLatLonFmtGridTransMercatorINGNumOSI>(), false);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalNAlgerie>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalSAlgerie>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalNMaroc>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalSMaroc>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalNTunisie>(), true);
    list.emplace_back(std::make_shared<CLatLonFmtGridLambertConicalSTunisie>(), true);
    return list;
}

UniversalGridList GetUtmGrids(bool cm)
{
    UniversalGridList list;
    // The two passes append the same ten formats, first with next false and then with next true,
    // which gives 20 entries: entries 3 and 13, counted from 0, are both the International 1924
    // UTM format. Only the UTM formats take cm.
    for (bool next : {false, true}) {
        list.push_back(std::make_shared<CLatLonFmtGridUTM_Bessel1841>(cm, next));
        list.push_back(std::make_shared<CLatLonFmtGridUTM_Bessel1841Namibia>(cm, next));
        list.push_back(std::make_shared<CLatLonFmtGridUTM_GRS80>(cm, next));
        list.push_back(std::make_shared<CLatLonFmtGridUTM_International1924>(cm, next));
        list.push_back(std::make_shared<CLatLonFmtGridUTM_WGS84>(cm, next));
        list.push_back(std::make_shared<CLatLonFmtGridMGRS_Bessel1841>(next));
        list.push_back(std::make_shared<CLatLonFmtGridMGRS_Bessel1841Namibia>(next));
        list.push_back(std::make_shared<CLatLonFmtGridMGRS_GRS80>(next));
        list.push_back(std::make_shared<CLatLonFmtGridMGRS_International1924>(next));
        list.push_back(std::make_shared<CLatLonFmtGridMGRS_WGS84>(next));
    }
    return list;
}

UniversalGridList GetUtmGrids()
{
    bool showCentralMeridian = true;
    {
        // The inner block ends the life of the profile object before the formats are built.
        qvx::CProfilePrivate profile(L"Grids");
        showCentralMeridian = profile.GetBool(L"Show UTM Central Meridian", true, true);
    }
    return GetUtmGrids(showCentralMeridian);
}

} // namespace dag
