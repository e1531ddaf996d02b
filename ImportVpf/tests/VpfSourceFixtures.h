// Sources made in a test: zips written with libzip (entry names as given,
// so a test can store '\' separators, folders and names that leave the
// folder), and a comparison of two folder trees file by file.
#pragma once

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace vpftest {

namespace fs = std::filesystem;

inline std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entries (name, bytes); a name ending in '/' is stored as a folder.
inline fs::path WriteZip(const fs::path& zipPath, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr) << zipPath;
    if (!archive)
        return zipPath;
    std::list<std::string> kept; // libzip reads the buffers at close
    for (const auto& [name, bytes] : entries) {
        if (!name.empty() && name.back() == '/') {
            EXPECT_GE(zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << name;
            continue;
        }
        kept.push_back(bytes);
        zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0) << zipPath;
    return zipPath;
}

// A zip of one existing file, stored under the name.
inline fs::path ZipOfFile(const fs::path& zipPath, const std::string& name, const fs::path& file)
{
    return WriteZip(zipPath, {{name, FileBytes(file)}});
}

// The files below a folder by their relative paths.
inline std::vector<std::string> RelativeFiles(const fs::path& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The same relative files with the same bytes; the first difference.
inline ::testing::AssertionResult SameTree(const fs::path& a, const fs::path& b)
{
    const std::vector<std::string> left = RelativeFiles(a);
    const std::vector<std::string> right = RelativeFiles(b);
    if (left != right)
        return ::testing::AssertionFailure() << a << " holds " << left.size() << " files, " << b << " "
                                             << right.size();
    for (const std::string& name : left) {
        if (FileBytes(a / name) != FileBytes(b / name))
            return ::testing::AssertionFailure() << name << " differs";
    }
    return ::testing::AssertionSuccess() << left.size() << " files";
}

} // namespace vpftest
