// A server module whose one class stands in for the chart plotter's
// position settings object: it answers from the shared state and counts
// the objects it makes and destroys.
#include "tests/plotter/FakePlotter.h"

#include "geotiff/PlotterSettings.h"

#include <plat/com/Client.h>

namespace {

using namespace plat::com;
using fakeplotter::EListForm;
using fakeplotter::SList;
using fakeplotter::SState;

SState g_state;

void PutList(const SList& list, VARIANT* out)
{
    VariantInit(out);
    if (list.form == EListForm::Empty)
        return;
    if (list.form == EListForm::Integers) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(list.numbers.size()));
        for (size_t i = 0; i < list.numbers.size(); ++i)
            static_cast<int32_t*>(array->data)[i] = list.numbers[i];
        out->vt = VT_ARRAY | VT_I4;
        out->parray = array;
        return;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, static_cast<uint32_t>(list.texts.size()));
    for (size_t i = 0; i < list.texts.size(); ++i)
        static_cast<BSTR*>(array->data)[i] = ToBstr(list.texts[i]);
    out->vt = VT_ARRAY | VT_BSTR;
    out->parray = array;
}

class CFakePlotter : public geotiff::IPlotterPositionSettings {
public:
    CFakePlotter()
    {
        ++g_state.creations;
    }
    virtual ~CFakePlotter()
    {
        ++g_state.destructions;
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == geotiff::IID_IPlotterPositionSettings) {
            *object = static_cast<geotiff::IPlotterPositionSettings*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_references; }
    uint32_t Release() override
    {
        const uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID, const GUID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }

    HRESULT GetLatLonFormat(int16_t* index) override { return Answer(1, [&] { *index = g_state.format; }); }
    HRESULT Setter2() override { return E_NOTIMPL; }
    HRESULT Setter3() override { return E_NOTIMPL; }
    HRESULT GetUseNationalGrid(VARIANT_BOOL* use) override
    {
        return Answer(4, [&] { *use = g_state.useNationalGrid; });
    }
    HRESULT GetUseUniversalGrid(VARIANT_BOOL* use) override
    {
        return Answer(5, [&] { *use = g_state.useUniversalGrid; });
    }
    HRESULT GetUniversalGridCode(BSTR* code) override
    {
        return Answer(6, [&] { *code = ToBstr(g_state.universalGridCode); });
    }
    HRESULT Setter7() override { return E_NOTIMPL; }
    HRESULT Setter8() override { return E_NOTIMPL; }
    HRESULT NewDatumID(int32_t* id) override { return Answer(9, [&] { *id = g_state.newDatumID; }); }
    HRESULT GetShowWGS84(VARIANT_BOOL* show) override { return Answer(10, [&] { *show = g_state.showWGS84; }); }
    HRESULT Setter11() override { return E_NOTIMPL; }
    HRESULT Setter12() override { return E_NOTIMPL; }
    HRESULT GetDatumStates(VARIANT* preferred, VARIANT* off) override
    {
        return Answer(13, [&] {
            PutList(g_state.datumStates4, preferred);
            PutList(g_state.datumStates0, off);
        });
    }
    HRESULT Setter14() override { return E_NOTIMPL; }
    HRESULT GetUserDatums(VARIANT* ids, VARIANT* definitions) override
    {
        return Answer(15, [&] {
            PutList(g_state.userDatumIDs, ids);
            PutList(g_state.userDatums, definitions);
        });
    }
    HRESULT Setter16() override { return E_NOTIMPL; }
    HRESULT GetGridStates(VARIANT* preferred, VARIANT* off) override
    {
        return Answer(17, [&] {
            PutList(g_state.gridStates2, preferred);
            PutList(g_state.gridStates0, off);
        });
    }
    HRESULT Setter18() override { return E_NOTIMPL; }
    HRESULT GetUserGrids(VARIANT* unused, VARIANT* definitions) override
    {
        return Answer(19, [&] {
            PutList(g_state.unusedGrids, unused);
            PutList(g_state.userGrids, definitions);
        });
    }

private:
    template <class TFill>
    HRESULT Answer(int method, TFill fill)
    {
        g_state.calls.push_back(method);
        const HRESULT result = g_state.results[method];
        if (SUCCEEDED(result))
            fill();
        return result;
    }

    uint32_t m_references = 0;
};

class CFakePlotterFactory : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static: it is never freed.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* plotter = new CFakePlotter;
        plotter->AddRef();
        const HRESULT hr = plotter->QueryInterface(iid, object);
        plotter->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

CFakePlotterFactory g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid,
                                                                             void** object)
{
    if (!clsid || !iid || !object)
        return E_POINTER;
    *object = nullptr;
    if (!(*clsid == geotiff::CLSID_PlotterPositionSettings))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*iid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // Kept loaded: the tests hold its state.
    return S_FALSE;
}

extern "C" __attribute__((visibility("default"))) fakeplotter::SState* QvFakePlotterState()
{
    return &g_state;
}
