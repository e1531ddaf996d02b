// The S-57 value objects and the S-57 manager's initialisation data: made by
// their ProgIDs as a client makes them, and, where the test reads what the
// SDK's own code reads (held values, the open path's record), made in the
// test's process directly.
#include "ComTestSupport.h"
#include "PaletteTestSupport.h"
#include "PresLibLookupTextSupport.h"

#include "com/S57ManagerInitialisationData.h"
#include "com/S57Values.h"
#include "portrayal/ChartDisplaySettings.h"
#include "preslib/PresLibTexts.h"
#include "preslib/PresentationLibraries.h"
#include "senc/ColourTokenTable.h"

#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace plat::com;
using com_test_support::ComObjectsTest;

// An object of class T made in the test's process, one reference held.
template <class T, class Itf>
CComPtr<Itf> MakeHere(const GUID& iid)
{
    CComPtr<Itf> made;
    // The check is an EXPECT because an ASSERT returns without a value and so cannot stand in a
    // function that returns one. A failed creation is therefore reported here but does not stop
    // the caller, which goes on with whatever pointer it got.
    EXPECT_EQ(T::CreateNotAggregated(nullptr, iid, made.Out()), S_OK);
    return made;
}

// Takes the getter as a pointer to member, so one helper serves the text properties of the
// different interfaces. The interface type is deduced from both arguments, which is why callers
// pass the dereferenced interface and not the smart pointer.
template <class Itf>
std::wstring ReadText(Itf& object, HRESULT (Itf::*getter)(BSTR*))
{
    CComBSTR text;
    EXPECT_EQ((object.*getter)(&text), S_OK);
    return text.Text();
}

// A colour of the client's own making: never one the SDK may take.
class CClientColour final : public IS57Colour {
public:
    // Each IID asked for succeeds with this object, so the refusals in
    // ColourValueHoldsTheColourGiven cannot come from a failed QueryInterface.
    HRESULT QueryInterface(const GUID&, void** object) override { *object = this; return S_OK; }
    // The counts are fixed numbers because the object lives on the test's stack: no Release may
    // delete it, and its life ends with the scope that declares it.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const GUID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT get_Name(BSTR* value) override { *value = ToBstr(L"CHBLK"); return S_OK; }
    HRESULT put_Name(BSTR) override { return S_OK; }
    HRESULT Construct(BSTR) override { return S_OK; }
    // The call succeeds and gives a real, non-null address, so code that refuses this colour has
    // to do so on other grounds than a failed or empty answer.
    HRESULT Address(ULONG_PTR* value) override { *value = reinterpret_cast<ULONG_PTR>(this); return S_OK; }
};

using S57ValuesTest = ComObjectsTest;

TEST_F(S57ValuesTest, CellIdentifierTakesTheNameUpperCasedWithTheUsageItSpells)
{
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    EXPECT_EQ(ReadText(*cell.Get(), &IS57CellIdentifier::get_CellName), L"");
    ASSERT_EQ(cell->Construct(PD_ENC, CComBSTR(L"us5ha24m")), S_OK);
    // The name went in as us5ha24m, so reading it back in capitals shows that Construct itself
    // changes the case and that clients see the changed form.
    EXPECT_EQ(ReadText(*cell.Get(), &IS57CellIdentifier::get_CellName), L"US5HA24M");
    S57Product product = PD_Unknown;
    ASSERT_EQ(cell->get_Product(&product), S_OK);
    EXPECT_EQ(product, PD_ENC);

    // The held value the manager reads: usage 5 from the name's third character.
    CComPtr<IS57CellIdentifier> here =
        MakeHere<chartcom::CS57CellIdentifier, IS57CellIdentifier>(IID_IS57CellIdentifier);
    ASSERT_EQ(here->Construct(PD_ENC, CComBSTR(L"us5ha24m")), S_OK);
    // Resolve goes from the interface back to the implementing class, which gives access to
    // Value(), a method the interface lacks. The tests use it this way on objects from MakeHere,
    // whose class is the one compiled into this process.
    const auto* object = atlx::Resolve<chartcom::CS57CellIdentifier>(here.Get());
    ASSERT_NE(object, nullptr);
    // The second argument packs product and usage into 16 bits: PD_ENC, which is 1, in the high
    // byte and the usage 5 in the low byte, so 1 * 256 + 5 = 0x0105.
    EXPECT_EQ(object->Value(), s57::CCellIdentity(L"US5HA24M", 0x0105));
    // A null name is accepted and clears the name held from the call before, while the product
    // given with it is still taken. The object is the one just filled with US5HA24M, so a name
    // left over would show.
    ASSERT_EQ(here->Construct(PD_PENC, nullptr), S_OK);
    EXPECT_EQ(object->Value().name, L"");
    EXPECT_EQ(object->Value().Product(), PD_PENC);
}

TEST_F(S57ValuesTest, ProductAndUsageKeepsEachByteApart)
{
    CComPtr<IS57ProductAndUsage> value =
        Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
    // Both variables start with values that differ from the expected defaults, PD_Unknown and 0,
    // so a getter that returned S_OK without writing its result would fail the checks below.
    S57Product product = PD_ENC;
    unsigned char usage = 9;
    ASSERT_EQ(value->get_Product(&product), S_OK);
    ASSERT_EQ(value->get_IntendedUsage(&usage), S_OK);
    EXPECT_EQ(product, PD_Unknown);
    EXPECT_EQ(usage, 0);

    CComPtr<IS57ProductAndUsage> here =
        MakeHere<chartcom::CS57ProductAndUsage, IS57ProductAndUsage>(IID_IS57ProductAndUsage);
    const auto* object = atlx::Resolve<chartcom::CS57ProductAndUsage>(here.Get());
    ASSERT_NE(object, nullptr);
    // The same steps run on the object made by ProgID and on the one made in this process, so that
    // the packed value read from the second after the loop stands for behaviour both share.
    for (IS57ProductAndUsage* target : {value.Get(), here.Get()}) {
        ASSERT_EQ(target->put_Product(PD_PENC), S_OK);
        ASSERT_EQ(target->put_IntendedUsage(3), S_OK);
        ASSERT_EQ(target->get_Product(&product), S_OK);
        ASSERT_EQ(target->get_IntendedUsage(&usage), S_OK);
        EXPECT_EQ(product, PD_PENC);
        EXPECT_EQ(usage, 3);
    }
    // PD_PENC is 20, or 0x14, and the usage is 3: 20 * 256 + 3 = 0x1403. This pins down which byte
    // holds which part, something the separate getters cannot show.
    EXPECT_EQ(object->Value(), 0x1403);
    // Only the low 8 bits of the product are kept; the usage stays.
    ASSERT_EQ(here->put_Product(static_cast<S57Product>(300)), S_OK);
    // 300 is 256 + 44, so 44 remains as the product and the packed value is 11264 + 3 = 11267. The
    // usage 3 is the one put in the loop above.
    EXPECT_EQ(object->Value(), 44 * 256 + 3);
}

TEST_F(S57ValuesTest, ObjectClassReadsTheCatalogue)
{
    CComPtr<IS57ObjectClass> lights = Make<IS57ObjectClass>(L"ChartCom.S57ObjectClass", IID_IS57ObjectClass);
    ASSERT_EQ(lights->Construct(CComBSTR(L"LIGHTS")), S_OK);
    EXPECT_EQ(ReadText(*lights.Get(), &IS57ObjectClass::get_Acronym), L"LIGHTS");
    // GDAL's s57objectclasses.csv (Debian gdal-data), the row of code 75:
    //   75,Light,LIGHTS,CATLIT;COLOUR;...
    EXPECT_EQ(ReadText(*lights.Get(), &IS57ObjectClass::get_Description), L"Light");
    VARIANT_BOOL in = VARIANT_FALSE;
    ASSERT_EQ(lights->IsInProduct(PD_ENC, &in), S_OK);
    EXPECT_EQ(in, VARIANT_TRUE);
    // The output still holds VARIANT_TRUE from the call before, so this check also proves that a
    // negative answer is written and not just left out.
    ASSERT_EQ(lights->IsInProduct(PD_AIO, &in), S_OK);
    EXPECT_EQ(in, VARIANT_FALSE);
    S57Product product = PD_Unknown;
    ASSERT_EQ(lights->get_Product(&product), S_OK);
    EXPECT_EQ(product, PD_ENC);

    // A class of the inland catalogue only.
    CComPtr<IS57ObjectClass> axis = Make<IS57ObjectClass>(L"ChartCom.S57ObjectClass", IID_IS57ObjectClass);
    // The acronym is given in lower case and is still found, so object class lookup does not
    // depend on case. Colour names behave differently: ColourNamesAToken shows that chblk is not
    // taken for CHBLK.
    ASSERT_EQ(axis->Construct(CComBSTR(L"wtwaxs")), S_OK);
    EXPECT_EQ(ReadText(*axis.Get(), &IS57ObjectClass::get_Description), L"Waterway axis");
    ASSERT_EQ(axis->get_Product(&product), S_OK);
    EXPECT_EQ(product, PD_IENC);
    ASSERT_EQ(axis->IsInProduct(PD_ENC, &in), S_OK);
    EXPECT_EQ(in, VARIANT_FALSE);

    // Unknown and null acronyms give code 0 and empty texts.
    CComPtr<IS57ObjectClass> here = MakeHere<chartcom::CS57ObjectClass, IS57ObjectClass>(IID_IS57ObjectClass);
    const auto* object = atlx::Resolve<chartcom::CS57ObjectClass>(here.Get());
    ASSERT_NE(object, nullptr);
    // The cast gives the null the same type as the two literals. With a bare nullptr the element
    // type of the braced list could not be deduced and the loop would not compile.
    for (const wchar_t* acronym : {L"NOSUCH", L"", static_cast<const wchar_t*>(nullptr)}) {
        // Each round first sets a known class. Without this the object would already be at code 0,
        // and a Construct that ignored an unknown acronym and kept the old class would go
        // unnoticed.
        ASSERT_EQ(here->Construct(CComBSTR(L"LIGHTS")), S_OK);
        // An acronym that is not found still returns S_OK, so a caller cannot learn from the
        // result that the lookup failed; it has to look at the code or the texts.
        ASSERT_EQ(here->Construct(acronym ? CComBSTR(acronym) : CComBSTR()), S_OK);
        EXPECT_EQ(object->Value(), s57::ObjectCode(0));
        EXPECT_EQ(ReadText(*here.Get(), &IS57ObjectClass::get_Acronym), L"");
        EXPECT_EQ(ReadText(*here.Get(), &IS57ObjectClass::get_Description), L"");
    }
}

TEST_F(S57ValuesTest, ColourNamesAToken)
{
    CComPtr<IS57Colour> colour = Make<IS57Colour>(L"ChartCom.S57Colour", IID_IS57Colour);
    // A colour without a token does not give an empty name but the word Unknown. The same text
    // comes back further down, once a name that matches no token has been put.
    EXPECT_EQ(ReadText(*colour.Get(), &IS57Colour::get_Name), L"Unknown");
    ASSERT_EQ(colour->put_Name(CComBSTR(L"CHBLK")), S_OK);
    EXPECT_EQ(ReadText(*colour.Get(), &IS57Colour::get_Name), L"CHBLK");

    CComPtr<IS57Colour> here = MakeHere<chartcom::CS57Colour, IS57Colour>(IID_IS57Colour);
    const auto* object = atlx::Resolve<chartcom::CS57Colour>(here.Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(here->Construct(CComBSTR(L"CHBLK")), S_OK);
    EXPECT_EQ(object->Token(), s57::ColourTokenFromName(L"CHBLK"));
    EXPECT_GE(object->Token(), 20);
    // The put succeeds although no token has this name, and it does not keep the earlier CHBLK:
    // the token becomes -1 and the name reads Unknown again.
    ASSERT_EQ(here->put_Name(CComBSTR(L"chblk")), S_OK);
    EXPECT_EQ(object->Token(), -1) << "token names match exactly";
    EXPECT_EQ(ReadText(*here.Get(), &IS57Colour::get_Name), L"Unknown");
}

TEST_F(S57ValuesTest, ColourValueHoldsTheColourGiven)
{
    CComPtr<IS57ColourValue> value = Make<IS57ColourValue>(L"ChartCom.S57ColourValue", IID_IS57ColourValue);
    // The three start at 1 so that an output which a getter left untouched shows up in the sum
    // checked below.
    uint32_t day = 1, twilight = 1, night = 1;
    ASSERT_EQ(value->get_DayRGB(&day), S_OK);
    ASSERT_EQ(value->get_TwilightRGB(&twilight), S_OK);
    ASSERT_EQ(value->get_NightRGB(&night), S_OK);
    EXPECT_EQ(day + twilight + night, 0u) << "a new colour value's colours start at 0";

    EXPECT_EQ(value->Construct(nullptr, 1, 2, 3), E_INVALIDARG);
    // The error record is read straight after the refused call, before another call on this thread
    // can replace it.
    const std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, L"S57Colour and RGB value expcted");
    EXPECT_TRUE(SameGuid(info->guid, IID_IS57ColourValue));
    EXPECT_EQ(info->source, L"ChartCom.S57ColourValue.3");
    ASSERT_EQ(value->get_DayRGB(&day), S_OK);
    EXPECT_EQ(day, 0u) << "a refused Construct changes nothing";

    CComPtr<IS57Colour> colour = Make<IS57Colour>(L"ChartCom.S57Colour", IID_IS57Colour);
    // Each of the three colours sets a different byte, so a mix-up of day, twilight and night, or
    // a swap of red and blue, would change at least one of the values read back below.
    ASSERT_EQ(value->Construct(colour.Get(), 0x000000FF, 0x0000FF00, 0x00FF0000), S_OK);
    CComPtr<IS57Colour> held;
    ASSERT_EQ(value->get_Colour(&held), S_OK);
    // The pointers are equal, so the value holds the caller's colour object itself and not a copy.
    // ColourValueRecordFollowsItsColour builds on this: a later rename of the colour reaches the
    // value.
    EXPECT_EQ(held.Get(), colour.Get());
    EXPECT_EQ(value->get_Colour(nullptr), E_INVALIDARG);
    EXPECT_EQ(value->put_Colour(nullptr), E_INVALIDARG);
    // COLORREF values as the client gave them: red in the lowest byte.
    ASSERT_EQ(value->get_DayRGB(&day), S_OK);
    ASSERT_EQ(value->get_TwilightRGB(&twilight), S_OK);
    ASSERT_EQ(value->get_NightRGB(&night), S_OK);
    EXPECT_EQ(day, 0x000000FFu);
    EXPECT_EQ(twilight, 0x0000FF00u);
    EXPECT_EQ(night, 0x00FF0000u);

    // A colour that is not this server's is refused.
    CClientColour foreign;
    EXPECT_EQ(value->Construct(&foreign, 4, 5, 6), E_INVALIDARG);
    EXPECT_EQ(value->put_Colour(&foreign), E_INVALIDARG);
    // The colour from the successful Construct must still be there after two refusals. A refused
    // colour therefore has to be recognised before the held one is let go.
    ASSERT_EQ(value->get_Colour(&held), S_OK);
    EXPECT_EQ(held.Get(), colour.Get());
}

TEST_F(S57ValuesTest, ColourValueRecordFollowsItsColour)
{
    CComPtr<IS57ColourValue> value = MakeHere<chartcom::CS57ColourValue, IS57ColourValue>(IID_IS57ColourValue);
    CComPtr<IS57Colour> colour = MakeHere<chartcom::CS57Colour, IS57Colour>(IID_IS57Colour);
    ASSERT_EQ(colour->put_Name(CComBSTR(L"CHBLK")), S_OK);
    ASSERT_EQ(value->Construct(colour.Get(), 0x10, 0x20, 0x30), S_OK);
    CComPtr<IS57ColourValues> values = MakeHere<chartcom::CS57ColourValues, IS57ColourValues>(IID_IS57ColourValues);
    ASSERT_EQ(values->Add(value.Get()), S_OK);

    // The rename comes after both Construct and Add. The value keeps the colour object and takes
    // the token when the record is asked for, so the record says DEPDW although the colour was
    // CHBLK when it was handed over; the three RGB numbers stay as given.
    ASSERT_EQ(colour->put_Name(CComBSTR(L"DEPDW")), S_OK);
    auto* object = atlx::Resolve<chartcom::CS57ColourValue>(value.Get());
    ASSERT_NE(object, nullptr);
    const chartcom::SColourValue expected{s57::ColourTokenFromName(L"DEPDW"), 0x10, 0x20, 0x30};
    EXPECT_EQ(object->GetValue(), expected);
    // The collection follows the rename too: its records are drawn from the members when asked
    // for, not frozen at the time of Add.
    EXPECT_EQ(atlx::Resolve<chartcom::CS57ColourValues>(values.Get())->GetValues(),
              std::vector<chartcom::SColourValue>{expected});

    // A value filled by the SDK makes its colour object when asked, with its token.
    chartcom::CS57ColourValue* filled = object;
    // This fills the same object that has held the client's colour until now. SetValue has to drop
    // that colour, or get_Colour would go on returning an object named DEPDW beside a record whose
    // token is that of NODTA.
    filled->SetValue({s57::ColourTokenFromName(L"NODTA"), 1, 2, 3});
    CComPtr<IS57Colour> made;
    ASSERT_EQ(value->get_Colour(&made), S_OK);
    EXPECT_NE(made.Get(), colour.Get());
    EXPECT_EQ(ReadText(*made.Get(), &IS57Colour::get_Name), L"NODTA");
    CComPtr<IS57Colour> again;
    ASSERT_EQ(value->get_Colour(&again), S_OK);
    // The colour object is made once and then kept, so two calls give the same pointer. A client
    // that renames the colour it received therefore works on the one the value holds.
    EXPECT_EQ(again.Get(), made.Get()) << "the made colour is held";
}

TEST_F(S57ValuesTest, CollectionsTakeOnlyTheirOwnMembers)
{
    CComPtr<IS57ColourValues> values = Make<IS57ColourValues>(L"ChartCom.S57ColourValues", IID_IS57ColourValues);
    CComPtr<IS57ColourValue> value = Make<IS57ColourValue>(L"ChartCom.S57ColourValue", IID_IS57ColourValue);
    EXPECT_EQ(values->Add(nullptr), E_INVALIDARG);
    // The cast passes a real object of this server under the wrong interface type, so a null check
    // is not enough: Add has to find out the class before it treats the pointer as a colour value.
    // The temporary smart pointer lives to the end of the full expression and so keeps the object
    // alive during the call.
    EXPECT_EQ(values->Add(reinterpret_cast<IS57ColourValue*>(Make<IS57Colour>(L"ChartCom.S57Colour", IID_IS57Colour).Get())),
              E_INVALIDARG)
        << "an object of another class";
    ASSERT_EQ(values->Add(value.Get()), S_OK);
    int32_t count = 0;
    ASSERT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    CComPtr<IS57ColourValue> item;
    // Items are counted from 1, so after one Add the single member is item 1.
    ASSERT_EQ(values->get_Item(CComVariant(1), &item), S_OK);
    EXPECT_EQ(item.Get(), value.Get()) << "the stored object itself";

    CComPtr<IS57CellIdentifiers> cells = Make<IS57CellIdentifiers>(L"ChartCom.S57CellIdentifiers", IID_IS57CellIdentifiers);
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    EXPECT_EQ(cells->Add(nullptr), E_INVALIDARG);
    ASSERT_EQ(cells->Add(cell.Get()), S_OK);
    ASSERT_EQ(cells->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(S57ValuesTest, RestoreDefaultListsTheDefaultUsagesWithTheAmlProducts)
{
    CComPtr<IS57ProductAndUsages> usages =
        MakeHere<chartcom::CS57ProductAndUsages, IS57ProductAndUsages>(IID_IS57ProductAndUsages);
    // Two members that do not belong to the default list go in first. RestoreDefault must replace
    // them; if it merely appended, the comparison with the expected list and the check for PD_AIO
    // below would both fail.
    for (int i = 0; i < 2; ++i) {
        CComPtr<IS57ProductAndUsage> member =
            MakeHere<chartcom::CS57ProductAndUsage, IS57ProductAndUsage>(IID_IS57ProductAndUsage);
        ASSERT_EQ(member->put_Product(PD_AIO), S_OK);
        ASSERT_EQ(usages->Add(member.Get()), S_OK);
    }
    ASSERT_EQ(usages->RestoreDefault(), S_OK);

    // What a mariner gets by default, in the settings' list order, and every
    // AML product besides.
    std::vector<uint16_t> expected;
    // The loop runs over a data member of a temporary settings object, which the range reference
    // keeps alive until the loop ends. If Usages became a function returning a reference, the
    // temporary could be gone before the first round.
    for (const auto& usage : s57::CChartDisplaySettings().Usages)
        if (usage.enabled || s57::IsAmlProduct(usage.value.product))
            expected.push_back(usage.value.Value());
    const std::vector<uint16_t> values = atlx::Resolve<chartcom::CS57ProductAndUsages>(usages.Get())->GetValues();
    EXPECT_EQ(values, expected);
    // Counting the AML entries guards against an empty proof: if the settings listed none, the
    // comparison above would still pass without showing that AML products are added.
    size_t aml = 0;
    for (uint16_t value : values) {
        // The high byte of the packed value is the product, so shifting by 8 leaves it alone:
        // 0x0105 gives 1, which is PD_ENC.
        EXPECT_NE(value >> 8, PD_AIO) << "the two members are gone and the overlay is not drawn by default";
        aml += s57::IsAmlProduct(uint8_t(value >> 8)) ? 1 : 0;
    }
    EXPECT_GT(aml, 0u);
    EXPECT_NE(std::find(values.begin(), values.end(), uint16_t(0x0105)), values.end()) << "ENC harbour";

    // The same through the server's own object.
    CComPtr<IS57ProductAndUsages> made =
        Make<IS57ProductAndUsages>(L"ChartCom.S57ProductAndUsages", IID_IS57ProductAndUsages);
    ASSERT_EQ(made->RestoreDefault(), S_OK);
    int32_t count = 0;
    ASSERT_EQ(made->get_Count(&count), S_OK);
    EXPECT_EQ(size_t(count), expected.size());
    CComPtr<IS57ProductAndUsage> first;
    ASSERT_EQ(made->get_Item(CComVariant(1), &first), S_OK);
    S57Product product = PD_Unknown;
    unsigned char usage = 0;
    ASSERT_EQ(first->get_Product(&product), S_OK);
    ASSERT_EQ(first->get_IntendedUsage(&usage), S_OK);
    // Packs the two properties the way Value() does, so that the first member can be compared with
    // a list built in this process. For product 1 and usage 5 this gives 261, which is 0x0105.
    EXPECT_EQ(product * 256 + usage, expected.front());
}

TEST_F(S57ValuesTest, InitialisationDataStartsEmpty)
{
    CComPtr<IS57ManagerInitialisationData> data =
        Make<IS57ManagerInitialisationData>(L"ChartCom.S57ManagerInitialisationData", IID_IS57ManagerInitialisationData);
    using Data = IS57ManagerInitialisationData;
    for (auto getter : {&Data::get_SencPath, &Data::get_PresentationLibraryFileName, &Data::get_WVSPath}) {
        CComBSTR text;
        ASSERT_EQ((data.Get()->*getter)(&text), S_OK);
        // An unset path must come back as an allocated empty string and not as a null BSTR.
        // Comparing the text alone would not clearly tell the two apart, hence the look at the raw
        // pointer.
        ASSERT_NE(static_cast<BSTR>(text), nullptr);
        EXPECT_EQ(text.Text(), L"");
    }
    VARIANT_BOOL readOnly = VARIANT_TRUE;
    ASSERT_EQ(data->get_ReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, VARIANT_FALSE);
    CComPtr<IS57ColourValues> first, second;
    ASSERT_EQ(data->get_ColourValues(&first), S_OK);
    ASSERT_EQ(data->get_ColourValues(&second), S_OK);
    // Both calls return the same collection. A client can thus add colour values to what it gets,
    // with no need to put the collection back.
    EXPECT_EQ(first.Get(), second.Get());
    int32_t count = -1;
    ASSERT_EQ(first->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data->get_ColourValues(nullptr), E_INVALIDARG);
    EXPECT_EQ(data->put_ColourValues(nullptr), E_INVALIDARG);

    // The value put is 1, not VARIANT_TRUE, which is -1. It is read back as VARIANT_TRUE, so the
    // property normalises what it is given and clients may compare with the constant.
    ASSERT_EQ(data->put_ReadOnly(1), S_OK);
    ASSERT_EQ(data->get_ReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, VARIANT_TRUE);
    ASSERT_EQ(data->put_SencPath(CComBSTR(L"/charts/senc/")), S_OK);
    // A null text is accepted and empties the path. The path was set on the line before so that
    // the emptying can be seen.
    ASSERT_EQ(data->put_SencPath(nullptr), S_OK);
    EXPECT_EQ(ReadText(*data.Get(), &Data::get_SencPath), L"");

    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(data.QueryInterface(IID_ISupportErrorInfo, support.Out()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IS57ManagerInitialisationData), S_OK);
}

TEST_F(S57ValuesTest, InitialisationDataGivesTheOpenPathItsCurrentValues)
{
    CComPtr<IS57ManagerInitialisationData> data =
        MakeHere<chartcom::CS57ManagerInitialisationData, IS57ManagerInitialisationData>(
            IID_IS57ManagerInitialisationData);
    auto* object = atlx::Resolve<chartcom::CS57ManagerInitialisationData>(data.Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(data->put_SencPath(CComBSTR(L"/charts/senc/")), S_OK);
    ASSERT_EQ(data->put_PresentationLibraryFileName(CComBSTR(L"/charts/own.dai")), S_OK);
    ASSERT_EQ(data->put_WVSPath(CComBSTR(L"/charts/wvs/")), S_OK);
    ASSERT_EQ(data->put_ReadOnly(VARIANT_TRUE), S_OK);

    CComPtr<IS57ColourValues> values = MakeHere<chartcom::CS57ColourValues, IS57ColourValues>(IID_IS57ColourValues);
    ASSERT_EQ(data->put_ColourValues(values.Get()), S_OK);
    // The record is taken once while the collection is still empty. The later call must then show
    // the two added values, so GetValues may not hand back the list it gathered here.
    EXPECT_TRUE(object->GetValues().colourValues.empty());
    CComPtr<IS57ColourValues> held;
    ASSERT_EQ(data->get_ColourValues(&held), S_OK);
    EXPECT_EQ(held.Get(), values.Get()) << "the collection given is the one held";

    // Colour values added after the put reach the record the open reads.
    CComPtr<IS57Colour> colour = MakeHere<chartcom::CS57Colour, IS57Colour>(IID_IS57Colour);
    ASSERT_EQ(colour->put_Name(CComBSTR(L"CHBLK")), S_OK);
    // Both values share one colour object and hence one token, differing in the day colour. The
    // record must list both, in the order added: entries with equal tokens are not merged.
    for (uint32_t day : {0x000000FFu, 0x00102030u}) {
        CComPtr<IS57ColourValue> value = MakeHere<chartcom::CS57ColourValue, IS57ColourValue>(IID_IS57ColourValue);
        ASSERT_EQ(value->Construct(colour.Get(), day, 2, 3), S_OK);
        ASSERT_EQ(values->Add(value.Get()), S_OK);
    }
    // The rename comes after both values were added, so the expected record has the token of LANDA
    // twice and that of CHBLK not at all.
    ASSERT_EQ(colour->put_Name(CComBSTR(L"LANDA")), S_OK);
    const int32_t landa = s57::ColourTokenFromName(L"LANDA");
    const chartcom::CS57ManagerInitialisationData::SValues& record = object->GetValues();
    EXPECT_EQ(record.sencFolder, L"/charts/senc/");
    EXPECT_EQ(record.presentationLibraryFile, L"/charts/own.dai");
    EXPECT_EQ(record.wvsPath, L"/charts/wvs/");
    EXPECT_TRUE(record.readOnly);
    EXPECT_EQ(record.colourValues, (std::vector<chartcom::SColourValue>{{landa, 0x000000FF, 2, 3},
                                                                        {landa, 0x00102030, 2, 3}}));

    // A collection that is not this server's is refused and the held one kept.
    CComPtr<IS57ColourValues> other = Make<IS57ColourValues>(L"ChartCom.S57ColourValues", IID_IS57ColourValues);
    // A colour object is passed under the collection's type. As with Add in the collections, the
    // setter must check the class first, and it must keep the collection it holds when it refuses.
    EXPECT_EQ(data->put_ColourValues(reinterpret_cast<IS57ColourValues*>(colour.Get())), E_INVALIDARG);
    ASSERT_EQ(data->get_ColourValues(&held), S_OK);
    EXPECT_EQ(held.Get(), values.Get());
}

// A directory entry of a harbour cell as the SENC lists it.
s57::CCellDirectoryEntry HarbourEntry(uint32_t compilationScale)
{
    s57::CCellDirectoryEntry entry;
    entry.identifier = s57::CCellIdentity::FromName(L"US5HA24M", PD_ENC);
    entry.compilationScale = compilationScale;
    // The order is north, south, east, west, in units of a ten-millionth of a degree: 213000000 is
    // 21.3 degrees north and -1580000000 is 158 degrees west, the two edges
    // CellInfoReadsTheDirectoryEntry reads back.
    entry.extent = pvc::CGeoRect(213000000, 212000000, -1578000000, -1580000000);
    entry.edition = 7;
    entry.updateNumber = 3;
    // The entry gets an issue date but no date of last change, which is the state the fallback
    // check on get_LastChanged depends on.
    entry.issueDate = pvc::CDateTime::FromUtcFields(2024, 3, 15);
    entry.agency = 550;
    entry.verticalDatum = 12;
    // 99 is a code without a datum name. The sounding datum then reads as a text that contains the
    // number, while the vertical datum 12 gives a proper name.
    entry.soundingDatum = 99;
    entry.longName = L"Honolulu Harbor";
    return entry;
}

TEST_F(S57ValuesTest, CellInfoReadsTheDirectoryEntry)
{
    CComPtr<IS57CellInfo> info = MakeHere<chartcom::CS57CellInfo, IS57CellInfo>(IID_IS57CellInfo);
    auto* object = atlx::Resolve<chartcom::CS57CellInfo>(info.Get());
    ASSERT_NE(object, nullptr);
    s57::CCellDirectoryEntry entry = HarbourEntry(15000);
    object->Fill(entry);

    CComPtr<IS57CellIdentifier> cell;
    ASSERT_EQ(info->get_CellIdentifier(&cell), S_OK);
    EXPECT_EQ(ReadText(*cell.Get(), &IS57CellIdentifier::get_CellName), L"US5HA24M");
    EXPECT_EQ(info->get_CellIdentifier(nullptr), E_INVALIDARG);
    int32_t number = 0;
    ASSERT_EQ(info->get_IntendedUsage(&number), S_OK);
    EXPECT_EQ(number, 5);
    ASSERT_EQ(info->get_CompilationScale(&number), S_OK);
    EXPECT_EQ(number, 15000);
    ASSERT_EQ(info->get_Edition(&number), S_OK);
    EXPECT_EQ(number, 7);
    ASSERT_EQ(info->get_LatestUpdate(&number), S_OK);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_Agency), L"Office of Coast Survey");
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_Country), L"USA");
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_VerticalDatum), L"Mean lower low water");
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_SoundingDatum), L"<unknown enum value 99>");
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_LongFileName), L"Honolulu Harbor");

    CComPtr<IGeoRect> extent;
    ASSERT_EQ(info->get_Extent(&extent), S_OK);
    double latN = 0, lonW = 0;
    ASSERT_EQ(extent->get_LatN(&latN), S_OK);
    ASSERT_EQ(extent->get_LonW(&lonW), S_OK);
    EXPECT_DOUBLE_EQ(latN, 21.3);
    EXPECT_DOUBLE_EQ(lonW, -158.0);

    // Without a last change the issue date stands in for it; 15 March 2024
    // is OLE day 45366.
    double issued = 0, changed = 0;
    ASSERT_EQ(info->get_IssueDate(&issued), S_OK);
    ASSERT_EQ(info->get_LastChanged(&changed), S_OK);
    EXPECT_DOUBLE_EQ(issued, 45366.0);
    EXPECT_DOUBLE_EQ(changed, issued);
    // 1 April is 17 days after 15 March, and the last argument is the hour, noon, which is half a
    // day: 45366 + 17 + 0.5 = 45383.5. The entry is filled in again after the change so that the
    // object takes the new date.
    entry.lastChangeDate = pvc::CDateTime::FromUtcFields(2024, 4, 1, 12);
    object->Fill(entry);
    ASSERT_EQ(info->get_LastChanged(&changed), S_OK);
    EXPECT_DOUBLE_EQ(changed, 45383.5);

    // An agency the table does not know.
    entry.agency = 30583;
    object->Fill(entry);
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_Agency), L"Unknown");
    EXPECT_EQ(ReadText(*info.Get(), &IS57CellInfo::get_Country), L"Unknown");
}

TEST_F(S57ValuesTest, CellInfoGivesTheLeastDetailedScalesOfTheDefaultRule)
{
    struct Case {
        uint32_t compilationScale;
        int32_t all, groupOne, coverage;
    };
    // In the usual case, 15000, everything shows up to the compilation scale itself, group one up
    // to 4 times that (60000) and coverage up to 400 times (6000000). Scales 0 and 1 are special
    // for the first column, which becomes 10000000, while the other two still multiply: 0 gives 0
    // and 0, 1 gives 4 and 400.
    const Case cases[] = {
        {0, 10000000, 0, 0},
        {1, 10000000, 4, 400},
        {2, 2, 8, 800},
        {15000, 15000, 60000, 6000000},
    };
    CComPtr<IS57CellInfo> info = MakeHere<chartcom::CS57CellInfo, IS57CellInfo>(IID_IS57CellInfo);
    auto* object = atlx::Resolve<chartcom::CS57CellInfo>(info.Get());
    ASSERT_NE(object, nullptr);
    for (const Case& c : cases) {
        // One object is refilled for each case, so limits kept from the previous scale would show
        // as a wrong number in the next round.
        object->Fill(HarbourEntry(c.compilationScale));
        int32_t all = 0, groupOne = 0, coverage = 0;
        ASSERT_EQ(info->get_LeastDetailedDisplayScaleToShow_All(&all), S_OK);
        ASSERT_EQ(info->get_LeastDetailedDisplayScaleToShow_GroupOne(&groupOne), S_OK);
        ASSERT_EQ(info->get_LeastDetailedDisplayScaleToShow_Coverage(&coverage), S_OK);
        EXPECT_EQ(all, c.all) << c.compilationScale;
        EXPECT_EQ(groupOne, c.groupOne) << c.compilationScale;
        EXPECT_EQ(coverage, c.coverage) << c.compilationScale;
    }
}

TEST_F(S57ValuesTest, DepthPointAttributeAndValueHandOutWhatTheyHold)
{
    CComPtr<IS57DepthPoint> point = MakeHere<chartcom::CS57DepthPoint, IS57DepthPoint>(IID_IS57DepthPoint);
    // Objects of this kind are filled through the implementing class, as a client does not set
    // them. The position is in ten-millionths of a degree, so -1578500000 reads back as -157.85.
    atlx::Resolve<chartcom::CS57DepthPoint>(point.Get())
        ->SetValue({pvc::CGeoPos(213000000, -1578500000), pvc::CDistance::Metres(12.5)});
    double depth = 0;
    ASSERT_EQ(point->get_Depth(&depth), S_OK);
    // 12.5 has an exact binary form and is compared exactly. The latitude and longitude below have
    // none, so they are compared with the small tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_EQ(depth, 12.5);
    CComPtr<IGeoPoint> position;
    ASSERT_EQ(point->get_GeoPoint(&position), S_OK);
    EXPECT_EQ(point->get_GeoPoint(nullptr), E_INVALIDARG);
    double lat = 0, lon = 0;
    ASSERT_EQ(position->get_Lat(&lat), S_OK);
    ASSERT_EQ(position->get_Lon(&lon), S_OK);
    EXPECT_DOUBLE_EQ(lat, 21.3);
    EXPECT_DOUBLE_EQ(lon, -157.85);

    // OBJNAM, code 116, and a text as the feature gave it.
    CComPtr<IS57AttributeValue> value = MakeHere<chartcom::CS57AttributeValue, IS57AttributeValue>(IID_IS57AttributeValue);
    atlx::Resolve<chartcom::CS57AttributeValue>(value.Get())->SetValue({s57::AttributeCode(116), L"Sand Island"});
    EXPECT_EQ(ReadText(*value.Get(), &IS57AttributeValue::get_Value), L"Sand Island");
    CComPtr<IS57Attribute> attribute;
    ASSERT_EQ(value->get_Attribute(&attribute), S_OK);
    EXPECT_EQ(value->get_Attribute(nullptr), E_INVALIDARG);
    EXPECT_EQ(ReadText(*attribute.Get(), &IS57Attribute::get_Acronym), L"OBJNAM");
    EXPECT_EQ(ReadText(*attribute.Get(), &IS57Attribute::get_Name), L"Object name");
    S57Product product = PD_Unknown;
    ASSERT_EQ(attribute->get_Product(&product), S_OK);
    EXPECT_EQ(product, PD_ENC);
    VARIANT_BOOL in = VARIANT_FALSE;
    ASSERT_EQ(attribute->IsInProduct(PD_ENC, &in), S_OK);
    EXPECT_EQ(in, VARIANT_TRUE);

    // A code the catalogue does not know (1118, in NOAA survey files): its
    // acronym and name say its code, its value is as the feature gave it.
    CComPtr<IS57AttributeValue> unknown =
        MakeHere<chartcom::CS57AttributeValue, IS57AttributeValue>(IID_IS57AttributeValue);
    atlx::Resolve<chartcom::CS57AttributeValue>(unknown.Get())->SetValue({s57::AttributeCode(1118), L"2"});
    EXPECT_EQ(ReadText(*unknown.Get(), &IS57AttributeValue::get_Value), L"2");
    CComPtr<IS57Attribute> unknownAttribute;
    ASSERT_EQ(unknown->get_Attribute(&unknownAttribute), S_OK);
    EXPECT_EQ(ReadText(*unknownAttribute.Get(), &IS57Attribute::get_Acronym), L"#1118");
    EXPECT_EQ(ReadText(*unknownAttribute.Get(), &IS57Attribute::get_Name), L"Unknown attribute 1118");
    // The call succeeds for an unknown code as well and answers no. The output still held
    // VARIANT_TRUE from the OBJNAM check, so the answer must really have been written.
    ASSERT_EQ(unknownAttribute->IsInProduct(PD_ENC, &in), S_OK);
    EXPECT_EQ(in, VARIANT_FALSE);
}

// An open's presentation libraries from a client's library file (text B),
// with the record's colours in the base library only, as given.
TEST(S57ManagerPresentationLibraries, ColourValuesGoToTheBaseLibraryAsGiven)
{
    palette_test_support::UseTestMachineRegistry();
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "qv_s57values_textB.dai";
    {
        // The stream has its own block so that it is closed, and its text fully written, before
        // the library is read from the file. Binary mode keeps the bytes as they are, with no
        // change of line ends.
        std::ofstream out(file, std::ios::binary);
        const std::string_view text = s57::GetPresLibText_Ed30B();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const int32_t chblk = s57::ColourTokenFromName(L"CHBLK");
    chartcom::CS57ManagerInitialisationData::SValues values;
    values.presentationLibraryFile = plat::text::FromUtf8(file.string());
    // The second entry has the token -1, which a colour has when its name matches no token. It
    // cannot index a colour table and must end up in the refused list, while the entry before it
    // is still applied.
    values.colourValues = {{chblk, 0x000000FF, 0x0000FF00, 0x00FF0000}, {-1, 1, 2, 3}};
    s57test::SLookupMonitor m;
    std::vector<chartcom::SColourValue> refused;
    const auto libraries = chartcom::MakePresentationLibraries(values, m.monitor, &refused);
    // The file goes before the first ASSERT, since a failed one would leave the test and skip the
    // removal. The libraries must therefore have read all they need by now.
    std::filesystem::remove(file);
    ASSERT_NE(libraries, nullptr);
    ASSERT_NE(libraries->GetBase(), nullptr);
    ASSERT_NE(libraries->GetSecond(), nullptr) << "type 11 with a file makes both libraries";
    EXPECT_EQ(refused, (std::vector<chartcom::SColourValue>{{-1, 1, 2, 3}}));

    // Day palettes 0 to 2, dusk 3, night 4 and 5; red stays in the low byte.
    const uint32_t expected[] = {0x000000FF, 0x000000FF, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FF0000};
    for (int palette = 0; palette < 6; ++palette) {
        // The token serves directly as the index into each palette's colour table, which is why it
        // has to be non-negative before the cast to size_t.
        EXPECT_EQ(libraries->GetBase()->GetColourTable(palette).Colour(size_t(chblk)), expected[palette]) << palette;
        EXPECT_NE(libraries->GetSecond()->GetColourTable(palette).Colour(size_t(chblk)), expected[palette])
            << "the AML library keeps its own colours, palette " << palette;
    }
}

} // namespace
