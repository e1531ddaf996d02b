#include "plat/MfcException.h"

#include <cerrno>
#include <cwchar>

namespace plat::mfc {

namespace {

std::wstring NameOr(const std::wstring& fileName) {
  return fileName.empty() ? std::wstring(L"an unnamed file") : fileName;
}

// The message templates carry the file name where "%1" stands.
std::wstring Fill(const wchar_t* pattern, const std::wstring& fileName) {
  std::wstring text(pattern);
  const auto at = text.find(L"%1");
  if (at != std::wstring::npos) text.replace(at, 2, NameOr(fileName));
  return text;
}

} // namespace

bool CException::GetErrorMessage(std::wstring& text) const {
  text.clear();
  return false;
}

bool CException::GetErrorMessage(wchar_t* buffer, size_t bufferSize, unsigned* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || bufferSize == 0) return false;
  std::wstring text;
  const bool ok = GetErrorMessage(text);
  const size_t n = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
  std::wmemcpy(buffer, text.data(), n);
  buffer[n] = L'\0';
  return ok;
}

bool CMemoryException::GetErrorMessage(std::wstring& text) const {
  text = L"Out of memory.";
  return true;
}

bool CNotSupportedException::GetErrorMessage(std::wstring& text) const {
  text = L"An unsupported operation was attempted.";
  return true;
}

bool CInvalidArgException::GetErrorMessage(std::wstring& text) const {
  text = L"An invalid argument was encountered.";
  return true;
}

bool CResourceException::GetErrorMessage(std::wstring& text) const {
  text = L"A required resource was unavailable.";
  return true;
}

bool CUserException::GetErrorMessage(std::wstring& text) const {
  text.clear();
  return false;
}

bool CFileException::GetErrorMessage(std::wstring& text) const {
  const wchar_t* pattern = L"An unknown error occurred while accessing %1.";
  switch (m_cause) {
    case none: pattern = L"No error occurred."; break;
    case genericException: break;
    case fileNotFound: pattern = L"%1 was not found."; break;
    case badPath: pattern = L"%1 contains an incorrect path."; break;
    case tooManyOpenFiles: pattern = L"%1 could not be opened because there are too many open files."; break;
    case accessDenied: pattern = L"Access to %1 was denied."; break;
    case invalidFile: pattern = L"An incorrect file handle was associated with %1."; break;
    case removeCurrentDir: pattern = L"%1 could not be removed because it is the current directory."; break;
    case directoryFull: pattern = L"%1 could not be created because the directory is full."; break;
    case badSeek: pattern = L"Seek failed on %1."; break;
    case hardIO: pattern = L"A hardware I/O error was reported while accessing %1."; break;
    case sharingViolation: pattern = L"A sharing violation occurred while accessing %1."; break;
    case lockViolation: pattern = L"A locking violation occurred while accessing %1."; break;
    case diskFull: pattern = L"Disk full while accessing %1."; break;
    case endOfFile: pattern = L"An attempt was made to access %1 past its end."; break;
    default: break;
  }
  text = Fill(pattern, m_strFileName);
  return true;
}

int CFileException::ErrnoToCause(int osError) {
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ETXTBSY: return sharingViolation;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(int osError, const std::wstring& fileName) {
  throw CFileException(ErrnoToCause(osError), osError, fileName);
}

bool CArchiveException::GetErrorMessage(std::wstring& text) const {
  const wchar_t* pattern = L"An unexpected error occurred while accessing %1.";
  switch (m_cause) {
    case none: pattern = L"No error occurred."; break;
    case genericException: break;
    case readOnly: pattern = L"An attempt was made to write to %1 while it was being read."; break;
    case endOfFile: pattern = L"An attempt was made to read %1 past its end."; break;
    case writeOnly: pattern = L"An attempt was made to read from %1 while it was being written."; break;
    case badIndex: pattern = L"%1 has a bad format."; break;
    case badClass: pattern = L"%1 contained an unexpected object."; break;
    case badSchema: pattern = L"%1 contains an incorrect schema."; break;
    case bufferFull: pattern = L"The archive buffer of %1 is full."; break;
    default: break;
  }
  text = Fill(pattern, m_strFileName);
  return true;
}

} // namespace plat::mfc
