// The SDK makes its objects on the first entry into the library and lets
// them go when it is unloaded: a second load makes them again, once, and
// nothing is left behind (the sanitizer build checks for leaks).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace load_time_objects_module_test {

std::vector<std::string> Lines(const char* text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(LoadTimeObjectsModule, EachLoadMakesEveryObjectOnceAndUnloadingLetsThemGo)
{
    // The order of making, as the SDK's load gives it.
    const std::vector<std::string> expected = {
        "static tables", "run-time classes", "display palette subject", "context trails",
        "structured-exception state", "text table", "logger destinations", "idle interests",
        "built-in datums", "geomagnetic model", "raster code tables", "attribute catalogue",
        "colour token table", "object class catalogue", "producing-agency table", "empty point feature",
        "empty vectors", "empty feature iterator", "empty filters", "draw object pool locks",
        "symbology generation lock", "conditional procedure index",
    };
    using TextFn = const char* (*)();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load + 1));
        void* lib = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        const auto loaded = reinterpret_cast<TextFn>(dlsym(lib, "ChartComLoadedObjects"));
        const auto version = reinterpret_cast<TextFn>(dlsym(lib, "ChartComVersionLine"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(version, nullptr);
        const char* first = loaded();
        EXPECT_EQ(Lines(first), expected);
        // Later entries find the same objects and make none.
        version();
        EXPECT_EQ(loaded(), first);
        EXPECT_EQ(Lines(loaded()), expected);
        // The host asks before it unloads: the objects the libraries keep for
        // the run go with the library.
        using CanUnloadFn = int32_t (*)();
        const auto canUnload = reinterpret_cast<CanUnloadFn>(dlsym(lib, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), 0);
        ASSERT_EQ(dlclose(lib), 0);
        // Really unloaded: nothing of it pins it in the process.
        void* still = dlopen(QV_CHARTCOM_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the SDK stayed loaded after its last close";
        if (still)
            dlclose(still);
    }
}

} // namespace load_time_objects_module_test
