// The server's Cells, Cell and CellsForUpdate objects on a sample exchange
// set, called through their interfaces and late-bound as a script client
// calls them.
#include "SencTestSupport.h"

#include "com/Cells.h"

#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using importenc::CCells;
using importenc::CCellsForUpdate;
using plat::com::CComPtr;

const fs::path kCellsChart1 = senctest::kS57 / "ecdis_chart1";

CComPtr<ICells> FilledCells(const fs::path& path)
{
    auto* cells = new CCells;
    CComPtr<ICells> held(cells);
    cells->Fill(path);
    return held;
}

std::wstring NameOf(ICell* cell)
{
    plat::com::BSTR name = nullptr;
    EXPECT_EQ(cell->get_Name(&name), plat::com::S_OK);
    std::wstring text = plat::com::FromBstr(name);
    plat::com::SysFreeString(name);
    return text;
}

struct SItemCase {
    const char* what;
    plat::com::VARTYPE vt;
    int32_t number;
    const wchar_t* text;
    const wchar_t* name;  // the cell handed out, or null
    const wchar_t* error; // else the error text
};

TEST(CellsObjects, ItemCountsFromOneTakesNumbersAndTextsAndRefusesTheRestWithItsTexts)
{
    CComPtr<ICells> cells = FilledCells(kCellsChart1);
    int32_t count = 0;
    ASSERT_EQ(cells->get_Count(&count), plat::com::S_OK);
    EXPECT_EQ(count, 14);

    const SItemCase cases[] = {
        {"first", plat::com::VT_I4, 1, nullptr, L"AA4C1XMS", nullptr},
        {"last", plat::com::VT_I4, 14, nullptr, L"AA5C1WOO", nullptr},
        {"a text holding 2", plat::com::VT_BSTR, 0, L"2", L"AA5C1AB1", nullptr},
        {"a double", plat::com::VT_R8, 3, nullptr, L"AA5C1AB2", nullptr},
        {"zero", plat::com::VT_I4, 0, nullptr, nullptr, L"Invalid index"},
        {"one past the end", plat::com::VT_I4, 15, nullptr, nullptr, L"Invalid index"},
        {"negative", plat::com::VT_I4, -1, nullptr, nullptr, L"Invalid index type"},
        {"a text that is no number", plat::com::VT_BSTR, 0, L"AA5C1AB1", nullptr, L"Invalid index type"},
    };
    for (const SItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        plat::com::CComVariant index;
        index.vt = c.vt;
        if (c.vt == plat::com::VT_I4)
            index.lVal = c.number;
        else if (c.vt == plat::com::VT_R8)
            index.dblVal = c.number;
        else
            index.bstrVal = plat::com::ToBstr(c.text);
        ICell* cell = reinterpret_cast<ICell*>(0x1);
        const plat::com::HRESULT hr = cells->get_Item(index, &cell);
        if (c.name) {
            ASSERT_EQ(hr, plat::com::S_OK);
            EXPECT_EQ(NameOf(cell), c.name);
            cell->Release();
            continue;
        }
        EXPECT_EQ(hr, plat::com::DISP_E_EXCEPTION);
        EXPECT_EQ(cell, nullptr);
        const std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.error);
        EXPECT_TRUE(plat::com::SameGuid(info->guid, IID_ICells));
        EXPECT_EQ(info->source, L"");
    }
}

TEST(CellsObjects, EachCellCarriesItsProductAndUsageAndEveryItemIsANewObject)
{
    CComPtr<ICells> cells = FilledCells(kCellsChart1);
    plat::com::CComVariant second;
    second.vt = plat::com::VT_I4;
    second.lVal = 2;
    CComPtr<ICell> a, b;
    ASSERT_EQ(cells->get_Item(second, reinterpret_cast<ICell**>(a.Out())), plat::com::S_OK);
    ASSERT_EQ(cells->get_Item(second, reinterpret_cast<ICell**>(b.Out())), plat::com::S_OK);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(NameOf(a.Get()), L"AA5C1AB1");
    EXPECT_EQ(NameOf(b.Get()), L"AA5C1AB1");
    int32_t purpose = 0;
    ASSERT_EQ(a->get_NavPurpose(&purpose), plat::com::S_OK);
    EXPECT_EQ(purpose, 261); // an ENC (product 1) for harbour use (5)
    plat::com::BSTR text = nullptr;
    ASSERT_EQ(a->get_NavPurposeString(&text), plat::com::S_OK);
    EXPECT_EQ(plat::com::FromBstr(text), L"ENC Harbour");
    plat::com::SysFreeString(text);

    // An unknown pair names its numbers.
    CComPtr<ICell> odd(new importenc::CCell(s57::SCellIdentifier(L"ZZ1TEST0", 0x6309)));
    ASSERT_EQ(odd->get_NavPurposeString(&text), plat::com::S_OK);
    EXPECT_EQ(plat::com::FromBstr(text), L"(Product 99, Intended usage 9)");
    plat::com::SysFreeString(text);
}

TEST(CellsObjects, TheEnumeratorYieldsEveryCellInOrderFromItsOwnCopy)
{
    CComPtr<ICells> cells = FilledCells(kCellsChart1);
    CComPtr<plat::com::IUnknown> unknown;
    ASSERT_EQ(cells->get__NewEnum(reinterpret_cast<plat::com::IUnknown**>(unknown.Out())), plat::com::S_OK);
    CComPtr<plat::com::IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(plat::com::IID_IEnumVARIANT, items.Out()),
              plat::com::S_OK);
    cells = nullptr; // the enumerator keeps what it hands out

    std::vector<std::wstring> names;
    plat::com::VARIANT item;
    uint32_t fetched = 0;
    while (items->Next(1, &item, &fetched) == plat::com::S_OK) {
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(item.vt, plat::com::VT_DISPATCH);
        CComPtr<ICell> cell;
        ASSERT_EQ(item.pdispVal->QueryInterface(IID_ICell, cell.Out()), plat::com::S_OK);
        names.push_back(NameOf(cell.Get()));
        plat::com::VariantClear(&item);
    }
    EXPECT_EQ(fetched, 0u);
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), L"AA4C1XMS");
    EXPECT_EQ(names[1], L"AA5C1AB1");
    EXPECT_EQ(names.back(), L"AA5C1WOO");

    // A clone goes on from where the enumerator stands; Reset starts again.
    ASSERT_EQ(items->Reset(), plat::com::S_OK);
    ASSERT_EQ(items->Skip(13), plat::com::S_OK);
    CComPtr<plat::com::IEnumVARIANT> clone;
    ASSERT_EQ(items->Clone(reinterpret_cast<plat::com::IEnumVARIANT**>(clone.Out())), plat::com::S_OK);
    plat::com::VARIANT two[2];
    ASSERT_EQ(clone->Next(2, two, &fetched), plat::com::S_FALSE);
    ASSERT_EQ(fetched, 1u);
    CComPtr<ICell> last;
    ASSERT_EQ(two[0].pdispVal->QueryInterface(IID_ICell, last.Out()), plat::com::S_OK);
    EXPECT_EQ(NameOf(last.Get()), L"AA5C1WOO");
    plat::com::VariantClear(&two[0]);
}

TEST(CellsObjects, OnlyASingleExchangeSetCanBeListed)
{
    senctest::STempFolder empty("cells-none");
    for (const fs::path& path : {empty.path, empty.path / "missing", senctest::kS57 / "noaa_US4MD81M" / "US4MD81M"}) {
        SCOPED_TRACE(path.string());
        auto* cells = new CCells;
        CComPtr<ICells> held(cells);
        try {
            cells->Fill(path);
            ADD_FAILURE() << "no failure";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), L"Not a valid transmittal");
            EXPECT_EQ(e.GetDetail(), path.wstring());
        }
        env::ThreadContextTrail().clear();
    }
}

TEST(CellsObjects, LateBoundItemAndCountAnswerAsTheInterfaceDoes)
{
    CComPtr<ICells> cells = FilledCells(kCellsChart1);
    plat::com::DISPID dispid = 0;
    const char16_t* name = u"count";
    ASSERT_EQ(cells->GetIDsOfNames(plat::com::IID_NULL, &name, 1, 0, &dispid), plat::com::S_OK);
    EXPECT_EQ(dispid, 1);

    plat::com::DISPPARAMS none;
    plat::com::CComVariant result;
    ASSERT_EQ(cells->Invoke(1, plat::com::IID_NULL, 0, plat::com::DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              plat::com::S_OK);
    EXPECT_EQ(result.vt, plat::com::VT_I4);
    EXPECT_EQ(result.lVal, 14);

    plat::com::CComVariant index(int32_t{-1});
    plat::com::DISPPARAMS one;
    one.rgvarg = &index;
    one.cArgs = 1;
    plat::com::EXCEPINFO exception;
    plat::com::CComVariant none2;
    EXPECT_EQ(cells->Invoke(0, plat::com::IID_NULL, 0, plat::com::DISPATCH_PROPERTYGET, &one, &none2, &exception, nullptr),
              plat::com::DISP_E_EXCEPTION);
    EXPECT_EQ(plat::com::FromBstr(exception.bstrDescription), L"Invalid index type");
    EXPECT_EQ(exception.scode, plat::com::DISP_E_EXCEPTION);
    plat::com::SysFreeString(exception.bstrDescription);
    plat::com::SysFreeString(exception.bstrSource);

    CComPtr<plat::com::ISupportErrorInfo> support;
    ASSERT_EQ(cells->QueryInterface(plat::com::IID_ISupportErrorInfo, support.Out()),
              plat::com::S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICells), plat::com::S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICell), plat::com::S_FALSE);
}

TEST(CellsObjects, CellsForUpdateKeepsEachNameOnceCaseSensitiveAndIsKnownOnlyAsItself)
{
    CComPtr<ICellsForUpdate> cells;
    ASSERT_EQ(importenc::CellsForUpdateClassObject().CreateInstance(nullptr, IID_ICellsForUpdate,
                                                                    cells.Out()),
              plat::com::S_OK);
    for (const wchar_t* name : {L"AA5C1AB1", L"AA5C1AB1", L"aa5c1ab1"}) {
        plat::com::CComBSTR text{std::wstring_view(name)};
        EXPECT_EQ(cells->Add(text), plat::com::S_OK);
    }
    CCellsForUpdate* resolved = CCellsForUpdate::Resolve(cells.Get());
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->GetNames(), (std::set<std::wstring>{L"AA5C1AB1", L"aa5c1ab1"}));

    // A Cells object is no CellsForUpdate, nor is nothing.
    CComPtr<ICells> other(new CCells);
    EXPECT_EQ(CCellsForUpdate::Resolve(reinterpret_cast<ICellsForUpdate*>(other.Get())), nullptr);
    EXPECT_EQ(CCellsForUpdate::Resolve(nullptr), nullptr);

    plat::com::IUnknown* outer = other.Get();
    void* refused = nullptr;
    EXPECT_EQ(importenc::CellsForUpdateClassObject().CreateInstance(outer, IID_ICellsForUpdate, &refused),
              plat::com::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
