// The exceptions the serialisation and file classes raise, shaped like the
// application framework's own: a CException root that can describe itself,
// a file exception with its cause, operating-system error and file name, an
// archive exception with its cause and file name, and the few simple ones
// (memory, unsupported operation, bad argument, resource, user) that the
// system's exception conversion tells apart by their run-time class.
//
// Convention: these are thrown by value and caught by reference (never by
// pointer, so nothing has to be deleted by the catcher). They do not derive
// from std::exception, so a guard that catches them before std::exception
// sees them as what they are.
#pragma once

#include <cstdint>
#include <string>

namespace plat::mfc {

class CException {
public:
  CException() = default;
  CException(const CException&) = default;
  CException& operator=(const CException&) = default;
  virtual ~CException() = default;

  // The message the exception gives of itself. The root has none: it returns
  // false and leaves the text empty.
  virtual bool GetErrorMessage(std::wstring& text) const;

  // The buffer form: copies the message into buffer, cut to bufferSize - 1
  // characters and always terminated. A null buffer or a zero size gives
  // false. The help context, when asked for, is 0. (A derived class that
  // overrides the text form adds `using CException::GetErrorMessage;` to
  // keep this one visible.)
  bool GetErrorMessage(wchar_t* buffer, size_t bufferSize, unsigned* helpContext = nullptr) const;
};

// Out of memory.
class CMemoryException : public CException {
public:
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;
};

// A request for an operation the object does not support.
class CNotSupportedException : public CException {
public:
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;
};

// An argument the operation cannot accept.
class CInvalidArgException : public CException {
public:
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;
};

// A resource that could not be found or created.
class CResourceException : public CException {
public:
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;
};

// An operation the user stopped; by convention its message was already shown.
class CUserException : public CException {
public:
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;
};

class CFileException : public CException {
public:
  enum Cause : int {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  CFileException() = default;
  explicit CFileException(int cause, long osError = -1, std::wstring fileName = {})
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

  // A message naming the file ("an unnamed file" when no name is known).
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;

  // The cause that best describes an errno value.
  static int ErrnoToCause(int osError);
  // Throws the file exception for an errno value and a file name.
  [[noreturn]] static void ThrowOsError(int osError, const std::wstring& fileName = {});

  int m_cause = none;
  long m_lOsError = -1;
  std::wstring m_strFileName;
};

class CArchiveException : public CException {
public:
  enum Cause : int {
    none = 0,
    genericException,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema,
    bufferFull
  };

  CArchiveException() = default;
  explicit CArchiveException(int cause, std::wstring fileName = {})
      : m_cause(cause), m_strFileName(std::move(fileName)) {}

  // A message naming the archive's file ("an unnamed file" when none).
  using CException::GetErrorMessage;
  bool GetErrorMessage(std::wstring& text) const override;

  int m_cause = none;
  std::wstring m_strFileName;
};

} // namespace plat::mfc
