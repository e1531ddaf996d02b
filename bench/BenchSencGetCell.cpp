// Loading a cell version through the SENC state: the features of US4MD81M
// (the base cell, made into a cell as the builder leaves it) written as the
// cell's ".current" file in a fresh SENC, then GetCell on a slot whose
// version is evicted again after each load, so every iteration reads the
// file. Counters: bytes_per_cell, the growth of the process's resident set
// per loaded copy (eight copies held at once); enc_bytes, the size of the
// cell's ENC files (base and updates); memory_over_enc, the first divided by
// the second (target: at most 3).
#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencState.h>

#include <winx/MemoryStatus.h>

#include <benchmark/benchmark.h>

#include <qvtest/s57/SampleCell.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSencBenchCellFolder = fs::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M";

// A SENC holding US4MD81M in a temporary folder, removed at the end.
class CBenchSenc {
public:
    CBenchSenc()
    {
        std::string pattern = (fs::temp_directory_path() / "qv_bench_senc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        m_root = pattern;
        // The state reads its cache threshold: from a hive of our own.
        ::setenv("QV_REGISTRY_USER_DIR", (m_root / "user").c_str(), 1);
        const file::CFolderName folder((m_root / "senc").wstring() + L"/");
        s57::CSencFolderName(folder).Create();

        std::unique_ptr<s57::CCell> cell = s57test::AssembleSampleCell(kSencBenchCellFolder / "US4MD81M.000");
        cell->SetCompilationScale(80000);
        cell->SetProductAndUsage(m_id.productAndUsage);
        fs::create_directories(fs::path(s57::GetSencCellFolder(folder, m_id).AsString()));
        cell->WriteFile(s57::GetSencCurrentFileName(folder, m_id).AsString());

        auto entry = std::make_shared<s57::CCellDirectoryEntry>();
        entry->identifier = m_id;
        entry->compilationScale = 80000;
        entry->extent = cell->GetSpatialIndex().CellExtent();
        entry->extentWithLights = cell->GetSpatialIndex().ExtentWithLights();
        s57::CCellDirectory(s57::GetSencDirectoryFileName(folder), {{m_id, entry}}).Save();
        m_state = std::make_unique<s57::CSencState>(folder, L"", 0);
    }
    ~CBenchSenc()
    {
        m_state.reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    s57::CSencState& State() { return *m_state; }
    s57::CSencState::CCellSlot& Slot() { return *m_state->FindSlot(m_id); }
    file::CFileName CurrentFile() const { return s57::GetSencCurrentFileName(m_state->GetFolder(), m_id); }

private:
    fs::path m_root;
    s57::SCellIdentifier m_id{L"US4MD81M", 0x0104};
    std::unique_ptr<s57::CSencState> m_state;
};

double EncBytes()
{
    double bytes = 0;
    for (const char* name : {"US4MD81M.000", "US4MD81M.001", "US4MD81M.002", "US4MD81M.003"})
        bytes += static_cast<double>(fs::file_size(kSencBenchCellFolder / name));
    return bytes;
}

void BM_SencGetCell(benchmark::State& st)
{
    CBenchSenc senc;

    // Resident memory per loaded copy, measured before the timed loads free
    // and reuse memory.
    constexpr int kCopies = 8;
    const uint64_t before = winx::CMemoryStatus::ProcessWorkingSet();
    std::vector<std::unique_ptr<s57::CCell>> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(senc.State().GetCellReader()(senc.CurrentFile()));
    const uint64_t after = winx::CMemoryStatus::ProcessWorkingSet();
    copies.clear();
    const double perCell = after > before ? static_cast<double>(after - before) / kCopies : 0.0;

    s57::CSencState::CCellSlot& slot = senc.Slot();
    for (auto _ : st) {
        slot.Pin(senc.State(), s57::CellVersion_Current);
        s57::CCell* cell = slot.GetCell(senc.State(), s57::CellVersion_Current);
        benchmark::DoNotOptimize(cell);
        slot.Unpin(senc.State(), s57::CellVersion_Current);
        st.PauseTiming();
        if (!cell)
            st.SkipWithError("the cell did not load");
        slot.UnloadIfUnused(senc.State(), s57::CellVersion_Current);
        st.ResumeTiming();
    }
    const double enc = EncBytes();
    st.counters["bytes_per_cell"] = perCell;
    st.counters["enc_bytes"] = enc;
    st.counters["memory_over_enc"] = perCell / enc;
}

} // namespace

BENCHMARK(BM_SencGetCell)->Unit(benchmark::kMillisecond)->Iterations(10);
