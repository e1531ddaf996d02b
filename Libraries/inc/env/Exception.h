// The exception family every unit throws and catches. The program's own
// checks throw CExceptionUser; failures of the platform libraries (MFC-style
// exceptions, COM errors, standard-library exceptions) are converted where
// they arise into family members carrying the converting unit's source file
// and line. Handlers need only the four texts of the root and the one-line
// text built from them.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace plat::mfc {
class CException;
class CFileException;
class CArchiveException;
} // namespace plat::mfc

namespace plat::com {
class CComError;
} // namespace plat::com

namespace env {

class CExceptionWin32;

// Root of the family. Concrete classes are values: built once by their
// constructor, copied when thrown, caught by reference.
class CExceptionBase {
public:
    virtual std::wstring GetProblem() const = 0;
    virtual std::wstring GetDetail() const = 0;
    virtual std::wstring GetSourceFile() const = 0;
    virtual int GetSourceLine() const = 0;
    // Virtual although handlers never delete through the root: it keeps a
    // copy held by pointer to the root safe to destroy.
    virtual ~CExceptionBase() = default;
};

// Thrown by the program's own checks.
class CExceptionUser : public CExceptionBase {
public:
    CExceptionUser(const std::wstring& problem, const std::wstring& detail,
                   const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionUser() override = default;

private:
    std::wstring m_problem;
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

// The user's cancel request arriving in the running work (thrown by the
// progress monitor): empty texts, line 0. Code that absorbs the failures of
// single items rethrows it, so a cancel always ends the operation.
class CExceptionCancel : public CExceptionBase {
public:
    std::wstring GetProblem() const override { return std::wstring(); }
    std::wstring GetDetail() const override { return std::wstring(); }
    std::wstring GetSourceFile() const override { return std::wstring(); }
    int GetSourceLine() const override { return 0; }
    ~CExceptionCancel() override = default;
};

// Any MFC-style exception other than the file and archive kinds. The
// platform's framework exceptions are thrown by value and caught by
// reference, so the converted object is only read, never deleted; a null
// pointer gives the fallback texts.
class CExceptionMFC : public CExceptionBase {
public:
    CExceptionMFC(const plat::mfc::CException* e, const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionMFC() override = default;

private:
    std::wstring m_problem;
    std::wstring m_sourceFile;
    std::wstring m_detail;
    int m_line;
};

// A file exception (null allowed).
class CExceptionMFC_File : public CExceptionBase {
public:
    CExceptionMFC_File(const plat::mfc::CFileException* e, const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override;
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionMFC_File() override = default;

private:
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

// An archive exception (null allowed). A message holding a tab
// arrives as problem (before the first tab) and detail (after it).
class CExceptionMFC_Archive : public CExceptionBase {
public:
    CExceptionMFC_Archive(const plat::mfc::CArchiveException* e, const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override { return m_detail; }
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionMFC_Archive() override = default;

private:
    std::wstring m_problem;
    std::wstring m_detail;
    std::wstring m_sourceFile;
    int m_line;
};

// A standard-library exception.
class CExceptionSTL : public CExceptionBase {
public:
    CExceptionSTL(const std::exception& e, const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override { return m_problem; }
    std::wstring GetDetail() const override;
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionSTL() override = default;

private:
    std::wstring m_problem;
    std::wstring m_typeName;
    std::wstring m_sourceFile;
    int m_line;
    bool m_fileError = false; // a plat::fs::CFileError: no type name in the detail
};

// A COM error.
class CExceptionCOM : public CExceptionBase {
public:
    CExceptionCOM(const plat::com::CComError& e, const std::wstring& sourceFile, int line);
    std::wstring GetProblem() const override;
    std::wstring GetDetail() const override;
    std::wstring GetSourceFile() const override { return m_sourceFile; }
    int GetSourceLine() const override { return m_line; }
    ~CExceptionCOM() override = default;

    int32_t GetHResult() const { return m_hr; }

private:
    std::wstring m_sourceFile;
    int m_line;
    int32_t m_hr;
    std::wstring m_message;
    std::wstring m_description;
    std::wstring m_source;
    std::wstring m_guid;
};

// "<source file>(<line>): <problem>" followed by " - <detail>" when the
// detail is not empty.
std::wstring FormatException(const CExceptionBase& e);
std::wstring FormatException(const CExceptionWin32& e);

// "<name>(<value>)": one item of a context value or an exception detail.
std::wstring FormatNamedValue(const std::wstring& name, const std::wstring& value);

// The value in decimal ("%i").
std::wstring IntToText(int value);
// The same under the name the dialog framework's callers use.
inline std::wstring IntToString(int value) { return IntToText(value); }

} // namespace env
