// Serialisation archives in the application framework's byte layout, which
// the stores' files are defined in: little-endian integers at their declared
// widths, 16-bit element counts with escapes to 32 and 64 bits, texts with
// their length prefixes (the UTF-16 form marked by 0xFF 0xFFFE, and the 8-bit
// form), and object graphs written with class tags and back-references so a
// shared object is stored once. Also the run-time class registry the loader
// creates objects from, and the serialisable object root.
//
// Ownership: objects that ReadObject creates belong to the caller (raw
// pointers, as in the layout's original framework); an object referenced
// twice in the stream comes back as the same pointer twice, so the caller's
// model must not delete it twice. LoadedObjects() lists every object the
// archive created, for a caller that discards a failed load.
//
// Linking: a class registers itself by name from the unit that implements
// it. A program that only ever loads a class (never names it otherwise) must
// still reference it, e.g. through PLAT_RUNTIME_CLASS(X), or the linker may
// leave its unit, and with it the registration, out.
#pragma once

#include "plat/MfcException.h"

namespace plat::fs {
class CFile;
}

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::mfc {

class CArchive;
class CObject;

// Set in a class's schema to accept every stored schema on loading; the
// object's Serialize then asks GetObjectSchema() which one it got.
constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;
// The schema of classes that are not serialisable.
constexpr uint32_t kNoSchema = 0xFFFFu;

struct CRuntimeClass {
  const char* m_lpszClassName;        // the name written into archives
  uint32_t m_wSchema;                 // class schema (low 16 bits stored), maybe | VERSIONABLE_SCHEMA
  CObject* (*m_pfnCreateObject)();    // null for abstract or dynamic-only classes
  const CRuntimeClass* m_pBaseClass;  // null for the root

  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // A registered class by its archived name; null when unknown.
  static const CRuntimeClass* FromName(std::string_view name);
};

// Adds a class to the by-name registry (done by PLAT_IMPLEMENT_SERIAL and
// PLAT_IMPLEMENT_DYNCREATE). Registering the same name twice keeps the first.
bool RegisterClass(const CRuntimeClass* cls);

class CObject {
public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const;
  bool IsSerializable() const;
  static const CRuntimeClass* RuntimeClass();

protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define PLAT_RUNTIME_CLASS(Class) (Class::RuntimeClass())

// In the class body.
#define PLAT_DECLARE_DYNAMIC(Class)                                           \
public:                                                                       \
  static const ::plat::mfc::CRuntimeClass* RuntimeClass();                    \
  const ::plat::mfc::CRuntimeClass* GetRuntimeClass() const override;

#define PLAT_DECLARE_SERIAL(Class) PLAT_DECLARE_DYNAMIC(Class)
#define PLAT_DECLARE_DYNCREATE(Class) PLAT_DECLARE_DYNAMIC(Class)

// In the unit, inside the class's namespace; the archived name is the
// unqualified class name unless given (the _NAMED forms).
#define PLAT_IMPLEMENT_RUNTIMECLASS_(Class, Base, schema, name, factory, reg)  \
  const ::plat::mfc::CRuntimeClass* Class::RuntimeClass() {                    \
    static const ::plat::mfc::CRuntimeClass rc{name, schema, factory, Base::RuntimeClass()}; \
    return &rc;                                                                \
  }                                                                            \
  const ::plat::mfc::CRuntimeClass* Class::GetRuntimeClass() const { return Class::RuntimeClass(); } \
  [[maybe_unused]] static const bool s_platRegistered_##Class = (reg) ? ::plat::mfc::RegisterClass(Class::RuntimeClass()) : false;

#define PLAT_IMPLEMENT_DYNAMIC(Class, Base) \
  PLAT_IMPLEMENT_RUNTIMECLASS_(Class, Base, ::plat::mfc::kNoSchema, #Class, nullptr, false)
#define PLAT_IMPLEMENT_DYNCREATE(Class, Base)                                   \
  PLAT_IMPLEMENT_RUNTIMECLASS_(Class, Base, ::plat::mfc::kNoSchema, #Class,     \
                               []() -> ::plat::mfc::CObject* { return new Class; }, true)
#define PLAT_IMPLEMENT_SERIAL_NAMED(Class, Base, schema, name)                 \
  PLAT_IMPLEMENT_RUNTIMECLASS_(Class, Base, schema, name,                      \
                               []() -> ::plat::mfc::CObject* { return new Class; }, true)
#define PLAT_IMPLEMENT_SERIAL(Class, Base, schema) PLAT_IMPLEMENT_SERIAL_NAMED(Class, Base, schema, #Class)

// The byte stream an archive reads or writes. Read returns fewer bytes than
// asked only at the end of the data; Write throws CFileException on failure.
class CArchiveStream {
public:
  virtual ~CArchiveStream() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual void Write(const void* buffer, size_t count) = 0;
  // Moves the position by a signed amount; false when the stream cannot.
  virtual bool SeekRelative(int64_t) { return false; }
  virtual void Flush() {}
  // The name reported in exceptions; empty when the stream has none.
  virtual std::wstring GetFilePath() const { return {}; }
};

// A stream over bytes in memory: loading reads the bytes given, storing
// appends to them.
class CMemoryArchiveStream : public CArchiveStream {
public:
  CMemoryArchiveStream() = default;
  explicit CMemoryArchiveStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  bool SeekRelative(int64_t offset) override;
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  size_t Position() const { return m_position; }

private:
  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};

// A stream over an open file descriptor (not closed by the stream unless it
// owns it). Errors become CFileException with the errno and the given name.
class CFileDescriptorArchiveStream : public CArchiveStream {
public:
  CFileDescriptorArchiveStream(int fd, std::wstring name = {}, bool ownsFd = false);
  ~CFileDescriptorArchiveStream() override;
  CFileDescriptorArchiveStream(const CFileDescriptorArchiveStream&) = delete;
  CFileDescriptorArchiveStream& operator=(const CFileDescriptorArchiveStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  bool SeekRelative(int64_t offset) override;
  std::wstring GetFilePath() const override { return m_name; }

private:
  int m_fd;
  std::wstring m_name;
  bool m_ownsFd;
};

// A stream over a C stdio stream (not closed by the stream).
class CStdioArchiveStream : public CArchiveStream {
public:
  explicit CStdioArchiveStream(std::FILE* file, std::wstring name = {}) : m_file(file), m_name(std::move(name)) {}
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  bool SeekRelative(int64_t offset) override;
  void Flush() override;
  std::wstring GetFilePath() const override { return m_name; }

private:
  std::FILE* m_file;
  std::wstring m_name;
};

// A stream over an open file of the file layer (plat::fs::CFile), which
// stays the caller's. The file layer's errors become CFileException with the
// matching cause, errno and file name. Flush does not force the data to the
// disk: that is the file owner's decision (CFile::Flush).
class CFileArchiveStream : public CArchiveStream {
public:
  explicit CFileArchiveStream(fs::CFile& file) : m_file(file) {}
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  bool SeekRelative(int64_t offset) override;
  std::wstring GetFilePath() const override;

private:
  fs::CFile& m_file;
};

class CArchive {
public:
  enum Mode { store = 0, load = 1 };

  // The archive buffers its stream (bufferSize bytes, at least 64). Storing
  // archives must be closed (Close) to learn of a failed write; the
  // destructor still flushes an unclosed storing archive but swallows errors.
  CArchive(CArchiveStream& stream, Mode mode, size_t bufferSize = 4096);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_mode == load; }
  bool IsStoring() const { return m_mode == store; }
  CArchiveStream& GetFile() { return m_stream; }

  // Writes out what is buffered (storing), or gives the unread read-ahead
  // back to the stream when it can seek (loading), and detaches.
  void Close();
  // Detaches without writing anything more.
  void Abort();
  void Flush();

  // Raw bytes. Read returns what it could read (short at the end of the data).
  size_t Read(void* buffer, size_t count);
  void Write(const void* buffer, size_t count) {
    // Most writes are a few bytes that fit the buffer.
    if (m_open && m_mode == store && count <= m_bufferSize - m_cur) {
      if (count) std::memcpy(m_buffer.get() + m_cur, buffer, count);
      m_cur += count;
      return;
    }
    WriteThrough(buffer, count);
  }
  // Reads exactly count bytes or throws CArchiveException endOfFile.
  void ReadExact(void* buffer, size_t count);

  // Element counts: 16 bits, or 0xFFFF then 32 bits, or 0xFFFF, 0xFFFFFFFF
  // then 64 bits.
  void WriteCount(uint64_t count);
  uint64_t ReadCount();

  // Texts. The wide form is always the UTF-16 form with its marker; the
  // narrow form writes the bytes as given. Reading accepts either form:
  // narrow bytes read as wide text are taken as Windows-1252, a wide text
  // read as narrow is converted to Windows-1252.
  void WriteString(std::wstring_view text);
  void WriteStringA(std::string_view bytes);
  std::wstring ReadStringW();
  std::string ReadStringA();

  // Object graphs.
  void WriteObject(const CObject* object);
  // Reads an object reference; when requested is given the object must be
  // of that class or derived from it (else badClass).
  CObject* ReadObject(const CRuntimeClass* requested = nullptr);
  // How deep objects may nest while loading (an object read from inside
  // another's Serialize); a deeper new object fails with badIndex.
  static constexpr uint32_t kMaxObjectNesting = 256;
  void WriteClass(const CRuntimeClass* cls);
  // Reads a class tag (a new class or a class back-reference); an object tag
  // here fails with badIndex.
  const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, uint32_t* schema = nullptr);
  // Gives an object an index without writing it, as if written before
  // (storing) or read before (loading).
  void MapObject(const CObject* object);
  // Storing: room for this many more objects and classes, so that a large
  // graph of a known size is indexed without growing on the way.
  void ReserveObjects(size_t count);
  // While a versionable class's object is being loaded: the schema it was
  // stored with. Reading it resets it to 0xFFFFFFFF (as does any other time).
  uint32_t GetObjectSchema();
  // Objects this archive created while loading, in creation order.
  const std::vector<CObject*>& LoadedObjects() const { return m_created; }

  // Fixed-width values, little-endian. `long` is 64-bit here: code from the
  // 32-bit world must use int32_t for its 32-bit values.
  CArchive& operator<<(uint8_t v) {
    Write(&v, 1);
    return *this;
  }
  CArchive& operator<<(int8_t v) { return *this << static_cast<uint8_t>(v); }
  CArchive& operator<<(char v) { return *this << static_cast<uint8_t>(v); }
  CArchive& operator<<(bool v) { return *this << static_cast<uint8_t>(v ? 1 : 0); }
  CArchive& operator<<(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Write(b, 2);
    return *this;
  }
  CArchive& operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }
  CArchive& operator<<(char16_t v) { return *this << static_cast<uint16_t>(v); }
  CArchive& operator<<(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
    return *this;
  }
  CArchive& operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }
  CArchive& operator<<(uint64_t v) {
    *this << static_cast<uint32_t>(v);
    return *this << static_cast<uint32_t>(v >> 32);
  }
  CArchive& operator<<(int64_t v) { return *this << static_cast<uint64_t>(v); }
  CArchive& operator<<(long long v) { return *this << static_cast<uint64_t>(v); }
  CArchive& operator<<(unsigned long long v) { return *this << static_cast<uint64_t>(v); }
  CArchive& operator<<(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return *this << bits;
  }
  CArchive& operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return *this << bits;
  }
  CArchive& operator<<(const std::wstring& v) { WriteString(v); return *this; }
  CArchive& operator<<(const wchar_t* v) { WriteString(v ? std::wstring_view(v) : std::wstring_view()); return *this; }
  CArchive& operator<<(const std::string& v) { WriteStringA(v); return *this; }
  CArchive& operator<<(const CObject* v) { WriteObject(v); return *this; }

  CArchive& operator>>(uint8_t& v);
  CArchive& operator>>(int8_t& v);
  CArchive& operator>>(char& v);
  CArchive& operator>>(bool& v);
  CArchive& operator>>(uint16_t& v);
  CArchive& operator>>(int16_t& v);
  CArchive& operator>>(char16_t& v);
  CArchive& operator>>(uint32_t& v);
  CArchive& operator>>(int32_t& v);
  CArchive& operator>>(uint64_t& v);
  CArchive& operator>>(int64_t& v);
  CArchive& operator>>(long long& v);
  CArchive& operator>>(unsigned long long& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(std::wstring& v) { v = ReadStringW(); return *this; }
  CArchive& operator>>(std::string& v) { v = ReadStringA(); return *this; }
  CArchive& operator>>(CObject*& v) { v = ReadObject(nullptr); return *this; }
  // A typed object reference: the object must be of class T or derived.
  template <class T>
    requires(std::derived_from<T, CObject> && !std::same_as<T, CObject>)
  CArchive& operator>>(T*& v) {
    v = static_cast<T*>(ReadObject(T::RuntimeClass()));
    return *this;
  }

private:
  [[noreturn]] void Throw(int cause) const;
  void CheckLoading() const;
  void CheckStoring() const;
  // Write's path for what does not fit the buffer (and for the checks).
  void WriteThrough(const void* buffer, size_t count);
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  uint64_t ReadQword();
  void WriteLength(uint64_t length);    // the text length prefix (without marker)
  uint64_t ReadLength(bool& unicode);   // reads marker(s) and length
  std::wstring ReadUtf16(uint64_t units);
  std::string ReadBytes(uint64_t count);
  const CRuntimeClass* ReadClassTag(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectIndex);
  uint32_t NextIndex();
  void WriteIndexTag(uint32_t index, bool isClass);

  CArchiveStream& m_stream;
  Mode m_mode;
  bool m_open = true;
  // Not zero-filled: only the bytes stored or read into it are ever used.
  size_t m_bufferSize;
  std::unique_ptr<uint8_t[]> m_buffer;
  size_t m_cur = 0;   // loading: next byte to hand out; storing: bytes held
  size_t m_max = 0;   // loading: bytes in the buffer
  uint32_t m_objectSchema = 0xFFFFFFFFu;
  uint32_t m_mapCount = 1;   // index 0 is the null reference
  uint32_t m_objectDepth = 0;  // loading: objects whose Serialize is running

  // Storing: index of each class and object already written. Open
  // addressing over the pointers: a large cell stores a million objects,
  // and a node allocated for each cost more than writing them.
  class CStoreMap {
  public:
    // The index stored for a (non-null) key, or null.
    const uint32_t* Find(const void* key) const;
    // Adds the key with its index unless it is there; true when added.
    bool Insert(const void* key, uint32_t index);
    // Room for count more keys.
    void Reserve(size_t count);

  private:
    // A slot without a key is empty.
    struct SSlot {
      const void* key = nullptr;
      uint32_t index = 0;
    };
    size_t SlotOf(const void* key) const;
    void Grow(size_t slots);
    std::vector<SSlot> m_slots;
    size_t m_count = 0;
  };
  CStoreMap m_storeMap;
  // Loading: what each index stands for.
  struct CLoadEntry {
    const CRuntimeClass* cls = nullptr;  // set for a class entry
    uint32_t schema = 0;
    CObject* object = nullptr;           // set for an object entry
  };
  std::vector<CLoadEntry> m_loadArray;
  std::vector<CObject*> m_created;
};

} // namespace plat::mfc
