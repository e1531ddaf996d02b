// The SDK's objects as a script or dispatch client meets them, made by their
// ProgIDs (or CLSID) from the real library: members found by name and called
// through IDispatch::Invoke with VARIANT arguments, calls the dispatcher
// refuses, and the error information every failing call leaves.
#include "ComTestSupport.h"

#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace com_late_binding_test {

using namespace plat::com;

// Drives the SDK's objects through IDispatch the way a late-bound client does, and checks results,
// refusals and error reporting. Call is the path the by-name tests share: it resolves the name
// with IdOf, packs the arguments into DISPPARAMS, invokes, then clears what it was given. Number
// and Text build VARIANT arguments for it. The first test compares Invoke with direct vtable calls
// on the same object, the second covers calls that the dispatcher or the member refuses, and the
// third goes through the vtable alone and looks at the thread's error information after each
// failure.
class ComLateBinding : public com_test_support::ComObjectsTest {
protected:
    // GetIDsOfNames takes an array of names, so the address of the single pointer is passed with a
    // count of 1. The id starts at a value the tests do not expect, which keeps a dispid that was
    // not written from passing for a real one. A failed lookup is reported but does not stop the
    // test; the caller then invokes with whatever id holds.
    static DISPID IdOf(IDispatch& object, const char16_t* name)
    {
        DISPID id = 12345;
        EXPECT_EQ(object.GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }
    // Calls a member by name with the arguments in their natural order.
    static HRESULT Call(IDispatch& object, const char16_t* name, uint16_t flags, std::vector<VARIANT> args,
                        VARIANT* result, EXCEPINFO* exception = nullptr, uint32_t* argumentError = nullptr)
    {
        // IDispatch wants the arguments last to first: AddLatLon(1.5, 2.5) travels as {2.5, 1.5}.
        // Argument indexes that Invoke reports count in this reversed array too.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params;
        params.rgvarg = reversed.data();
        params.cArgs = static_cast<uint32_t>(reversed.size());
        // A property put must name its value argument DISPID_PROPERTYPUT. The params hold the
        // address of put, so that local has to live until Invoke returns. The comparison is exact:
        // flags that combine the put bit with another would go out without the named argument.
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        const HRESULT hr = object.Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                         exception, argumentError);
        // Call owns its arguments: clearing them frees a BSTR and releases an object pointer,
        // whether or not Invoke succeeded. A caller that wants to keep an object must add a
        // reference before passing it, and must not use a passed string afterwards.
        for (VARIANT& v : reversed)
            VariantClear(&v);
        return hr;
    }
    static VARIANT Number(double value)
    {
        VARIANT v;
        v.vt = VT_R8;
        v.dblVal = value;
        return v;
    }
    // The BSTR allocated here is freed by Call when it clears its arguments; a Text value used in
    // another way needs its own VariantClear.
    static VARIANT Text(const wchar_t* text)
    {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = ToBstr(text);
        return v;
    }
};

TEST_F(ComLateBinding, MethodsAndPropertiesAreCalledByNameThroughInvoke)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ASSERT_TRUE(point);
    // Names are the type library's, compared case-blind; dispids its own.
    EXPECT_EQ(IdOf(*point.Get(), u"lat"), IdOf(*point.Get(), u"Lat"));

    CComVariant result;
    EXPECT_EQ(Call(*point.Get(), u"Lat", DISPATCH_PROPERTYPUT, {Text(L"20.87")}, nullptr), S_OK)
        << "a text argument converts to the parameter's double";
    EXPECT_EQ(Call(*point.Get(), u"Lon", DISPATCH_PROPERTYPUT, {Number(-156.68)}, nullptr), S_OK);
    ASSERT_EQ(Call(*point.Get(), u"Lat", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_R8);
    EXPECT_DOUBLE_EQ(result.dblVal, 20.87);
    // Lon was written by name and is read back through the interface pointer, which shows that
    // both routes reach the same state and not a copy held by the dispatcher.
    double early = 0;
    ASSERT_EQ(point->get_Lon(&early), S_OK);
    EXPECT_DOUBLE_EQ(early, -156.68) << "the vtable sees what Invoke put";

    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    ASSERT_TRUE(points);
    EXPECT_EQ(Call(*points.Get(), u"AddLatLon", DISPATCH_METHOD, {Number(1.5), Number(2.5)}, nullptr), S_OK);
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = point.Get();
    // Call will release the object in this VARIANT when it clears its arguments. The extra
    // reference pays for that, so point stays valid for the LatLonString check at the end.
    point->AddRef();
    EXPECT_EQ(Call(*points.Get(), u"Add", DISPATCH_METHOD, {object}, nullptr), S_OK);
    // Script clients often send both flags because their syntax does not tell a property read from
    // a method call. Count has to answer although it is a property and not a method.
    ASSERT_EQ(Call(*points.Get(), u"Count", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 2);

    // Item counts from 1, and AddLatLon(1.5, 2.5) ran before Add, so index 1 must give the point
    // with latitude 1.5.
    VARIANT index;
    index.vt = VT_I4;
    index.lVal = 1;
    ASSERT_EQ(Call(*points.Get(), u"Item", DISPATCH_PROPERTYGET, {index}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    CComPtr<IGeoPoint> first;
    ASSERT_EQ(result.pdispVal->QueryInterface(IID_IGeoPoint, first.Out()), S_OK);
    double lat = 0;
    ASSERT_EQ(first->get_Lat(&lat), S_OK);
    EXPECT_DOUBLE_EQ(lat, 1.5);
    // The variant owns a reference to the returned point. It is dropped here, before the variant
    // is reused for the string result.
    VariantClear(&result);
    first.Reset();

    ASSERT_EQ(Call(*point.Get(), u"LatLonString", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_FALSE(FromBstr(result.bstrVal).empty());
}

TEST_F(ComLateBinding, WrongCallsAreRefusedAndAFailingMemberGivesItsAnswerAndErrorInformation)
{
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    ASSERT_TRUE(points);
    CComVariant result;

    struct Row {
        const char16_t* name;
        uint16_t flags;
        // Arguments are kept as factories and not as values, because Call clears what it receives.
        // A Text argument is allocated when its row runs and freed by that same call.
        std::vector<std::function<VARIANT()>> args;
        HRESULT expected;
        const char* why;
    };
    const Row rows[] = {
        {u"AddLatLon", DISPATCH_METHOD, {[] { return Number(1); }}, DISP_E_BADPARAMCOUNT, "one argument short"},
        {u"AddLatLon", DISPATCH_METHOD, {[] { return Number(1); }, [] { return Number(2); }, [] { return Number(3); }},
         DISP_E_BADPARAMCOUNT, "one argument too many"},
        {u"Count", DISPATCH_PROPERTYGET, {[] { return Number(1); }}, DISP_E_BADPARAMCOUNT, "a get takes none"},
        {u"AddLatLon", DISPATCH_METHOD, {[] { return Number(1); }, [] { return Text(L"north"); }},
         DISP_E_TYPEMISMATCH, "a text that is no number"},
        {u"Count", DISPATCH_PROPERTYPUT, {[] { return Number(1); }}, DISP_E_MEMBERNOTFOUND, "a read-only property"},
    };
    for (const Row& row : rows) {
        std::vector<VARIANT> args;
        for (const auto& make : row.args)
            args.push_back(make());
        // 99 is no index into a two-argument call, so a 0 after the type mismatch must have been
        // written by Invoke. With {1, "north"} the reversed array is {"north", 1}, and the text
        // sits at index 0.
        uint32_t argumentError = 99;
        EXPECT_EQ(Call(*points.Get(), row.name, row.flags, args, &result, nullptr, &argumentError), row.expected)
            << row.why;
        if (row.expected == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argumentError, 0u) << "the second argument is the first in reverse order";
        }
    }

    const char16_t* unknown = u"Lattitude";
    // Starting from 0 shows that a failed lookup overwrites the output with DISPID_UNKNOWN and
    // does not leave the old value in place.
    DISPID id = 0;
    EXPECT_EQ(points->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    DISPPARAMS none;
    // The interface id argument of Invoke is reserved and must be IID_NULL. Clear is a valid
    // member here, so the refusal comes from that argument alone.
    EXPECT_EQ(points->Invoke(IdOf(*points.Get(), u"Clear"), IID_IGeoPoints, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                             &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);

    // Remove of a position the empty collection does not have: the member's
    // E_INVALIDARG with its error information; with exception information
    // asked for, that carries them and Invoke answers DISP_E_EXCEPTION.
    VARIANT five;
    five.vt = VT_I4;
    five.lVal = 5;
    EXPECT_EQ(Call(*points.Get(), u"Remove", DISPATCH_METHOD, {five}, nullptr), E_INVALIDARG);
    std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, L"ChartCom.GeoPoints.3");
    EXPECT_FALSE(info->description.empty());
    // The same failing call again, now with somewhere to put the details: the member's code moves
    // into scode, and the description must equal the one read from the thread's error information
    // above. The caller owns the strings in the structure and frees them below.
    EXCEPINFO exception;
    EXPECT_EQ(Call(*points.Get(), u"Remove", DISPATCH_METHOD, {five}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_INVALIDARG);
    EXPECT_EQ(FromBstr(exception.bstrSource), L"ChartCom.GeoPoints.3");
    EXPECT_EQ(FromBstr(exception.bstrDescription), info->description);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
}

// Failing calls of every kind the SDK answers: each leaves error information
// with the class's ProgID (the same form for the classes made by CLSID or
// handed out only) and a sentence.
TEST_F(ComLateBinding, EveryFailingCallLeavesErrorInformationWithItsClassAsSource)
{
    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    CComPtr<IGeoArea> area = Make<IGeoArea>(L"ChartCom.GeoArea", IID_IGeoArea);
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
    CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    CComPtr<IRouteCheck> route = Make<IRouteCheck>(L"ChartCom.RouteCheck", IID_IRouteCheck);
    CComPtr<IVPFManager> vpf;
    // This class is made by its CLSID; the display settings and the formatter below are obtained
    // from their parent objects instead. Library is deliberately left without a Construct call,
    // which the formatter row of the table relies on.
    ASSERT_EQ(CoCreateInstance(CLSID_VPFManager, nullptr, CLSCTX_INPROC_SERVER, IID_IVPFManager, vpf.Out()), S_OK);
    CComPtr<IS57DisplaySettings> settings;
    ASSERT_EQ(draw->get_DisplaySettings(&settings), S_OK);
    CComPtr<IGeoPointFormatter> formatter;
    ASSERT_EQ(library->get_GeoPointFormatter(&formatter), S_OK);
    ASSERT_TRUE(points && area && manager && cell && route && settings && formatter);

    struct Row {
        const char* call;
        std::function<HRESULT()> run;
        const wchar_t* source;
    };
    // Receives the output of RouteCheck.Check. It stays null if the call fails without writing it,
    // and SysFreeString accepts null, so it can be freed unconditionally at the end.
    BSTR xml = nullptr;
    // The lambdas capture the objects above by reference and must run inside this test. The
    // wrong-class row passes a cell identifier under the IGeoPoints pointer type, so put_Points
    // has to recognise a foreign object and refuse it.
    const Row rows[] = {
        {"GeoPoints.Add(null)", [&] { return points->Add(nullptr); }, L"ChartCom.GeoPoints.3"},
        {"GeoPoints.Count(null)", [&] { return points->get_Count(nullptr); }, L"ChartCom.GeoPoints.3"},
        {"GeoArea.Points = a wrong-class object",
         [&] { return area->put_Points(reinterpret_cast<IGeoPoints*>(cell.Get())); }, L"ChartCom.GeoArea.3"},
        {"S57Manager.CellInfo of a manager without a SENC",
         [&] {
             CComPtr<IS57CellInfo> info;
             return manager->CellInfo(cell.Get(), &info);
         },
         L"ChartCom.S57Manager.3"},
        {"S57Manager.CellInfo(null)",
         [&] {
             CComPtr<IS57CellInfo> info;
             return manager->CellInfo(nullptr, &info);
         },
         L"ChartCom.S57Manager.3"},
        {"RouteCheck.Check without points",
         [&] { return route->Check(nullptr, GL_GreatCircle, 10, 50, manager.Get(), &xml); }, L"ChartCom.RouteCheck.3"},
        {"VPFManager.OpenVenc(null library)", [&] { return vpf->OpenVenc(nullptr, nullptr); },
         L"ChartCom.VPFManager.3"},
        {"S57DisplaySettings.Date(null)", [&] { return settings->get_Date(nullptr); },
         L"ChartCom.S57DisplaySettings.3"},
        {"GeoPointFormatter.Format before the library is built",
         [&] {
             // A valid output is supplied so that the failure comes from the library that is not
             // constructed and not from a null pointer.
             LatLonFormat format{};
             return formatter->get_Format(&format);
         },
         L"ChartCom.GeoPointFormatter.3"},
    };
    for (const Row& row : rows) {
        // Clears the thread's error information first; otherwise what an earlier row left behind
        // could satisfy the checks for a call that set none.
        SetErrorInfo(std::nullopt);
        const HRESULT hr = row.run();
        EXPECT_TRUE(FAILED(hr)) << row.call;
        const std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info) << row.call;
        EXPECT_EQ(info->source, row.source) << row.call;
        // More than ten characters is a rough test for a sentence, as opposed to an empty text or
        // a bare code. The wording itself is left open.
        EXPECT_GT(info->description.size(), 10u) << row.call << ": " << plat::text::ToUtf8(info->description);
    }
    SysFreeString(xml);
}

} // namespace com_late_binding_test
