// Opening TIFF images through libtiff with the importer's checks and
// messages, and the scoped converter that turns libtiff's errors into the
// program's exceptions.
//
// libtiff reports errors through process-wide handlers (GDAL shares the
// same libtiff). A C++ exception must never pass through libtiff's C
// frames, so a converter only records the first error of its lifetime;
// the code around each libtiff call asks it to throw (ThrowPendingError)
// as soon as control is back. Converters nest, each restoring the
// handlers it found; warnings are dropped while one is installed.
#pragma once

#include <env/Exception.h>

#include <cstdarg>
#include <string>

struct tiff;

namespace geotiff {

// A TIFF problem; caught as env::CExceptionBase like every other.
class CExceptionTiff : public env::CExceptionBase {
public:
    CExceptionTiff(const std::wstring& problem, const std::wstring& detail, const std::wstring& sourceFile, int line)
        : m_problem(problem), m_detail(detail), m_sourceFile(sourceFile), m_line(line) {}
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }

private:
    std::wstring m_problem;
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

class CLibTiffErrorConverter {
public:
    // Mode 1 records errors for the caller to read; any other mode (0)
    // makes ThrowPendingError throw the first one.
    explicit CLibTiffErrorConverter(int mode = 0);
    ~CLibTiffErrorConverter();
    CLibTiffErrorConverter(const CLibTiffErrorConverter&) = delete;
    CLibTiffErrorConverter& operator=(const CLibTiffErrorConverter&) = delete;

    bool ErrorSeen() const;
    // "In module <module>, <message>" of the last error recorded (the first
    // one in throwing mode).
    const std::wstring& LastMessage() const;

    // In throwing mode, throws the error the current converter recorded as
    // CExceptionTiff "There was a problem reading a TIFF file"; nothing
    // when no converter is current, it records, or no error came.
    static void ThrowPendingError();

    // The handlers, as libtiff calls them.
    static void ThrowingErrorHandler(const char* module, const char* format, va_list arguments);
    static void RecordingErrorHandler(const char* module, const char* format, va_list arguments);

    struct SState;

private:
    SState* m_state;
};

// One open libtiff image.
class CTiffHandle {
public:
    CTiffHandle() = default;
    // Opens the path read-only, in libtiff's mode "r" with the flag set and
    // "ru" with it clear.
    CTiffHandle(const std::wstring& path, bool mode);
    ~CTiffHandle();
    CTiffHandle(const CTiffHandle&) = delete;
    CTiffHandle& operator=(const CTiffHandle&) = delete;

    // Closes what is open first. Throws CExceptionTiff "File did not exist"
    // or "Failed to open geotiff file", or the error libtiff reported under
    // a throwing converter.
    void Open(const std::wstring& path, bool mode);
    void Close();
    tiff* Get() const { return m_tiff; }

private:
    tiff* m_tiff = nullptr;
};

} // namespace geotiff
