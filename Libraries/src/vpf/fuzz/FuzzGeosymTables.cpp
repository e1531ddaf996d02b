// Fuzz entry point of the symbol set's text tables: the input holds up to six
// files separated by the byte 0x1E (color.txt, textjoin.txt, textchar.txt,
// textloc.txt, textabbr.txt, TEXT.TXT; an empty or absent part leaves its file
// out),
// written into a folder of the process's own, then read as the presentation
// library reads them. Every failure must be one of the readers' own errors.
// The library's test program already has the table entry point under the
// libFuzzer name, so this one has its own name.
#include <vpf/GeosymFile.h>
#include <vpf/TextAbbreviations.h>
#include <vpf/TextLabelStyle.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kFuzzGeosymNames[] = {"color.txt", "textjoin.txt", "textchar.txt", "textloc.txt", "textabbr.txt",
                                        "TEXT.TXT"};

class CFuzzGeosymFolder {
public:
    CFuzzGeosymFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "qv-fuzz-geosym-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~CFuzzGeosymFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

extern "C" int QvFuzzGeosymTables(const uint8_t* data, size_t size)
{
    static CFuzzGeosymFolder folder;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    bool abbreviations = false;
    for (size_t part = 0; part < std::size(kFuzzGeosymNames); ++part) {
        const fs::path path = folder.Path() / kFuzzGeosymNames[part];
        size_t end = start > input.size() ? start : input.find('\x1e', start);
        if (end == std::string::npos)
            end = input.size();
        if (end <= start) {
            std::error_code ignored;
            fs::remove(path, ignored);
        } else {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(input.data() + start, static_cast<std::streamsize>(end - start));
            abbreviations = abbreviations || part == 4;
        }
        start = end + 1;
    }
    const std::wstring base = plat::text::FromUtf8(folder.Path().string()) + L"/";
    // Colours as the presentation library keeps them, by index (a few).
    std::vector<uint32_t> colours;
    if (fs::exists(folder.Path() / "color.txt")) {
        try {
            vpf::CGeosymFile colourFile(base + L"color.txt", 5);
            while (colourFile.ReadRow()) {
                const int32_t index = vpf::ParseCellInt(colourFile.CurrentRow()[0]);
                if (index >= 0 && index < 1024) {
                    if (static_cast<size_t>(index) >= colours.size())
                        colours.resize(static_cast<size_t>(index) + 1, 0xFF000000u);
                    colours[static_cast<size_t>(index)] = 0xFF000000u + static_cast<uint32_t>(index);
                }
            }
        } catch (const env::CExceptionUser&) {
        }
    }
    if (abbreviations) {
        try {
            vpf::ReadTextAbbreviations(base + L"textabbr.txt");
        } catch (const env::CExceptionUser&) {
        }
    }
    try {
        vpf::TextLabelStyleMap styles;
        vpf::ReadTextLabelStyles(base, colours, styles);
        for (const auto& [id, style] : styles)
            if (style.nHorzAlign < 0 || style.nHorzAlign > 2 || style.nVertAlign < 0 || style.nVertAlign > 2)
                std::abort();
    } catch (const env::CExceptionUser&) {
    }
    // The steps the failures passed through; nobody reports them here.
    env::TakeContextTrail(env::ThreadContextTrail());
    return 0;
}

#ifdef QV_FUZZ_GEOSYM_TABLES
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzGeosymTables(data, size);
}
#endif
