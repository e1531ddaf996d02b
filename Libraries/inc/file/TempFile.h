// A temporary file of its own: a unique name in a folder (reserved at once
// by creating the empty file exclusively, so no other writer can take it),
// optionally opened for writing, and deleted when the object goes, whatever
// happened. Writers build a file here and move it over the live one.
#pragma once

#include <string>

#include <file/FileName.h>
#include <plat/File.h>

namespace file {

class CTempFile {
public:
    // Name "<folder><base>_<thread><counter>.<extension>"
    // (MakeUniqueFileName). With create the file is opened for writing,
    // denying writers; without it only the name is reserved.
    CTempFile(bool create, const std::wstring& extension, const CFolderName& folder, const std::wstring& base);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const CFileName& FileName() const { return m_name; }
    // Opens the reserved file for writing (deny-write) when not open yet.
    plat::fs::CFile& Open();
    plat::fs::CFile& File() { return m_file; }

private:
    CFileName m_name;
    plat::fs::CFile m_file;
};

} // namespace file
