// Installing every sample exchange set into a fresh SENC the way a user
// does: `senctool import` run as a whole process for each set, one after
// the other (ECDIS Chart 1, US5HA24M, the S-58 test sets and US4MD81M with
// its three updates under a catalogue written for it). The time is the wall
// time of the imports; the counter cpu_ms is the processor time the import
// processes took (user and system), so cpu_ms over the wall time tells how
// many processors the install kept busy. The affinity the benchmark program
// runs under (taskset) is the imports' affinity. QV_BENCH_SENCTOOL names
// another build's senctool to run instead of this build's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kInstallData = std::string(QV_SHARED_DATA) + "/s57";

// The SENC tool run: this build's, or another build's named by
// QV_BENCH_SENCTOOL (to compare two builds by turns).
std::string InstallBenchTool()
{
    const char* other = std::getenv("QV_BENCH_SENCTOOL");
    return other && *other ? std::string(other) : std::string(QV_SENCTOOL);
}

// Runs the program with its output discarded; true when it exits with 0.
bool InstallBenchRun(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double InstallBenchChildrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Imports the sets (all the samples, or US4MD81M alone) into a fresh SENC at
// each iteration; only the imports are timed. An import that fails ends the
// benchmark with an error (unchecked, iho_s58's own failure aside), as does a
// SENC that cannot be made.
void InstallBenchImports(benchmark::State& state, bool allSets, bool checked)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "qv-bench-install-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path work = pattern;
    const std::string tool = InstallBenchTool();
    // The import's settings go to a settings hive of the benchmark's own.
    ::setenv("QV_REGISTRY_USER_DIR", (work / "registry").c_str(), 1);
    const fs::path us4md81m = work / "US4MD81M-set";
    fs::copy(kInstallData + "/noaa_US4MD81M", us4md81m, fs::copy_options::recursive);
    if (!InstallBenchRun({tool, "catalogue", us4md81m.string()})) {
        state.SkipWithError("catalogue not written");
        fs::remove_all(work);
        return;
    }
    std::vector<std::string> sets = {us4md81m.string()};
    if (allSets)
        sets = {kInstallData + "/ecdis_chart1", kInstallData + "/noaa_US5HA24M", kInstallData + "/iho_s58",
                us4md81m.string()};
    const std::string senc = (work / "senc").string();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(senc);
        if (!InstallBenchRun({tool, "create", senc})) {
            state.SkipWithError("the SENC could not be made");
            break;
        }
        const double cpuBefore = InstallBenchChildrenCpuSeconds();
        state.ResumeTiming();
        // Unchecked, only iho_s58's import may fail (its cell with a skipped
        // update): any other failure would time nothing.
        bool failed = false;
        for (const std::string& set : sets)
            failed |= !InstallBenchRun({tool, "import", senc, set}) && (checked || set != kInstallData + "/iho_s58");
        state.PauseTiming();
        cpu += InstallBenchChildrenCpuSeconds() - cpuBefore;
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError("an import failed");
            break;
        }
    }
    if (state.iterations() > 0)
        state.counters["cpu_ms"] = benchmark::Counter(1000 * cpu / double(state.iterations()));
    fs::remove_all(work);
}

void BM_SencInstallAllSampleSets(benchmark::State& state)
{
    // iho_s58 holds AA500010, whose update skips a number: that import ends
    // with a failed cell, as in the demo.
    InstallBenchImports(state, true, false);
}
BENCHMARK(BM_SencInstallAllSampleSets)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One cell alone: `senctool import` of the US4MD81M set (its base and three
// updates under a catalogue written for it) into a fresh SENC, so the time is
// that of one cell's build, which alone can use more than one processor (its
// area-building workers). cpu_ms as above.
void BM_SencImportOneCell(benchmark::State& state)
{
    InstallBenchImports(state, false, true);
}
BENCHMARK(BM_SencImportOneCell)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
