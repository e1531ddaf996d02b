/*
 * Stores and loads little-endian values, length-prefixed texts and graphs of objects through one
 * buffer over a byte stream (memory, descriptor, stdio or file layer). An object goes out as a tag
 * for its class followed by what its Serialize writes, and a later reference to it is just an
 * index. Classes and objects share one numbering, which the storing and the loading side must
 * advance in the same order. Class names found in a stream are looked up in a process-wide
 * registry, so a class has to be registered before its objects can be loaded.
 */
#include "plat/Archive.h"

#include "plat/File.h"
#include "plat/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <unistd.h>

namespace plat::mfc {

namespace {

// Tags of the object stream.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
// The top bit tells a class from an object: 0x8005 refers back to class 5, 0x0005 to object 5.
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Announces a 32-bit tag. Short indexes must stay below it: 0x7FFF itself would read as this
// escape, and with the class bit set it would equal kNewClassTag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// Keeps indexes far below the top bit, which kBigClassTag uses as its class mark.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
// Class names longer than this are refused on loading, as the layout's
// original reader did.
constexpr size_t kMaxClassName = 63;
// Texts are read in pieces of this many bytes, so a corrupt length cannot
// make us allocate more than the stream really holds.
constexpr size_t kReadChunk = 64 * 1024;

// Holds pointers to the class records without owning them, so a registered record must outlive its
// use here. The transparent comparison lets a string_view be looked up without making a string.
struct CRegistry {
  std::mutex mutex;
  std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};
// Built on the first call, so registering from another source file's static initialisers finds it
// ready.
CRegistry& Registry() {
  static CRegistry r;
  return r;
}

} // namespace

// ---- run-time classes -------------------------------------------------------

CObject* CRuntimeClass::CreateObject() const {
  // Null when the class has no factory; ReadObject turns that into badClass.
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself; a null base matches nothing.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
  CRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

bool RegisterClass(const CRuntimeClass* cls) {
  if (!cls || !cls->m_lpszClassName) return false;
  CRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  // The first registration of a name wins: a second one answers false and leaves the earlier class
  // in place.
  return r.byName.emplace(cls->m_lpszClassName, cls).second;
}

const CRuntimeClass* CObject::RuntimeClass() {
  // The root of the base chain, where the walk in IsDerivedFrom ends. Having no schema, a plain
  // CObject is refused by WriteClass.
  static const CRuntimeClass rc{"CObject", kNoSchema, nullptr, nullptr};
  return &rc;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return RuntimeClass(); }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

// The schema number is in the low 16 bits; the bits above carry flags and must not take part in
// the comparison.
bool CObject::IsSerializable() const { return (GetRuntimeClass()->m_wSchema & 0xFFFFu) != kNoSchema; }

// ---- streams ---------------------------------------------------------------

size_t CMemoryArchiveStream::Read(void* buffer, size_t count) {
  // A seek may have left the position beyond the end; the inner min then makes the remainder 0
  // instead of letting the unsigned subtraction wrap.
  const size_t n = std::min(count, m_bytes.size() - std::min(m_position, m_bytes.size()));
  if (n) std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  return n;
}

void CMemoryArchiveStream::Write(const void* buffer, size_t count) {
  if (!count) return;
  const auto* p = static_cast<const uint8_t*>(buffer);
  // Writing after a seek past the end fills the gap with zero bytes.
  if (m_position > m_bytes.size()) m_bytes.resize(m_position);
  // Splits the data into a part that overwrites and a part that appends: with 10 bytes held and
  // the position at 8, a write of 5 replaces 2 bytes and adds 3.
  const size_t overlap = std::min(count, m_bytes.size() - m_position);
  std::copy(p, p + overlap, m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
  m_bytes.insert(m_bytes.end(), p + overlap, p + count);
  m_position += count;
}

bool CMemoryArchiveStream::SeekRelative(int64_t offset) {
  const int64_t target = static_cast<int64_t>(m_position) + offset;
  // A target beyond the end is accepted: reads there return 0 bytes and a write fills the gap.
  if (target < 0) return false;
  m_position = static_cast<size_t>(target);
  return true;
}

CFileDescriptorArchiveStream::CFileDescriptorArchiveStream(int fd, std::wstring name, bool ownsFd)
    : m_fd(fd), m_name(std::move(name)), m_ownsFd(ownsFd) {}

CFileDescriptorArchiveStream::~CFileDescriptorArchiveStream() {
  if (m_ownsFd && m_fd >= 0) ::close(m_fd);
}

size_t CFileDescriptorArchiveStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // One read may deliver less than asked, as from a pipe, so the loop goes on until the request is
  // filled or the input ends. An interrupted call is repeated.
  while (done < count) {
    const ssize_t n = ::read(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_name);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void CFileDescriptorArchiveStream::Write(const void* buffer, size_t count) {
  size_t done = 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_name);
    }
    // No progress without an error is reported as a full disk; going on would loop without end.
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC, m_name);
    done += static_cast<size_t>(n);
  }
}

bool CFileDescriptorArchiveStream::SeekRelative(int64_t offset) {
  // Fails on descriptors that cannot seek, such as pipes; CArchive::Flush then keeps its
  // read-ahead.
  return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_CUR) != static_cast<off_t>(-1);
}

size_t CStdioArchiveStream::Read(void* buffer, size_t count) {
  const size_t n = std::fread(buffer, 1, count, m_file);
  // A short count alone means the end of the file and is returned as such; the stream's error flag
  // makes it a failure. EIO stands in when errno is 0.
  if (n < count && std::ferror(m_file)) CFileException::ThrowOsError(errno ? errno : EIO, m_name);
  return n;
}

void CStdioArchiveStream::Write(const void* buffer, size_t count) {
  if (count && std::fwrite(buffer, 1, count, m_file) != count) CFileException::ThrowOsError(errno ? errno : EIO, m_name);
}

bool CStdioArchiveStream::SeekRelative(int64_t offset) {
  return ::fseeko(m_file, static_cast<off_t>(offset), SEEK_CUR) == 0;
}

void CStdioArchiveStream::Flush() {
  if (std::fflush(m_file) != 0) CFileException::ThrowOsError(errno ? errno : EIO, m_name);
}

namespace {

// Turns the file layer's error into CFileException, the type the other streams throw, so users of
// an archive have one type to catch. A sharing violation is tested first because it gets its own
// cause instead of the one mapped from errno.
[[noreturn]] void ThrowFromFileLayer(const fs::CFileError& e) {
  const int cause = e.IsSharingViolation() ? CFileException::sharingViolation : CFileException::ErrnoToCause(e.Error());
  throw CFileException(cause, e.Error(), text::FromUtf8(e.Path()));
}

} // namespace

size_t CFileArchiveStream::Read(void* buffer, size_t count) {
  try {
    return m_file.Read(buffer, count);
  } catch (const fs::CFileError& e) {
    ThrowFromFileLayer(e);
  }
}

void CFileArchiveStream::Write(const void* buffer, size_t count) {
  try {
    m_file.Write(buffer, count);
  } catch (const fs::CFileError& e) {
    ThrowFromFileLayer(e);
  }
}

bool CFileArchiveStream::SeekRelative(int64_t offset) {
  try {
    m_file.Seek(offset, fs::SeekOrigin::Current);
    return true;
  } catch (const fs::CFileError&) {
    // Answered rather than thrown, as the other streams do, since Flush has a way to go on without
    // the seek.
    return false;
  }
}

std::wstring CFileArchiveStream::GetFilePath() const { return text::FromUtf8(m_file.Path()); }

// ---- archive: buffer and raw bytes ------------------------------------------

CArchive::CArchive(CArchiveStream& stream, Mode mode, size_t bufferSize)
    : m_stream(stream), m_mode(mode), m_bufferSize(std::max<size_t>(bufferSize, 64)),
      m_buffer(std::make_unique_for_overwrite<uint8_t[]>(m_bufferSize)) {
  if (m_mode == load) m_loadArray.resize(1);  // index 0: the null reference
}

// A load archive destroyed without Close or Flush does not hand back its read-ahead, so the stream
// then stands past the data consumed.
CArchive::~CArchive() {
  if (m_open && m_mode == store) {
    try {
      Flush();
    } catch (...) {
      // A destructor cannot report it; Close() is the way to learn of it.
    }
  }
}

void CArchive::Throw(int cause) const { throw CArchiveException(cause, m_stream.GetFilePath()); }

// A closed archive is reported before a wrong direction. The cause names what the archive is, so
// loading from a storing one gives writeOnly.
void CArchive::CheckLoading() const {
  if (!m_open) Throw(CArchiveException::genericException);
  if (m_mode != load) Throw(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const {
  if (!m_open) Throw(CArchiveException::genericException);
  if (m_mode != store) Throw(CArchiveException::readOnly);
}

// When loading, with 100 bytes buffered and 30 consumed, the stream is moved back by 70. If it
// cannot seek, the buffer stays as it is and later reads still get those 70 bytes.
void CArchive::Flush() {
  if (!m_open) return;
  if (m_mode == store) {
    if (m_cur) {
      const size_t n = m_cur;
      // Cleared before the write, so if the stream throws, the destructor's Flush does not send
      // the same bytes again.
      m_cur = 0;
      m_stream.Write(m_buffer.get(), n);
    }
    m_stream.Flush();
  } else if (m_max > m_cur) {
    // Hand back the read-ahead so the stream stands right after the archive's data.
    if (m_stream.SeekRelative(-static_cast<int64_t>(m_max - m_cur))) m_cur = m_max = 0;
  }
}

void CArchive::Close() {
  if (!m_open) return;
  // Must come before m_open is cleared, because Flush does nothing on a closed archive. If it
  // throws, the archive stays open.
  Flush();
  m_open = false;
}

// Drops unwritten bytes without touching the stream; with m_open false the destructor does not
// flush either.
void CArchive::Abort() {
  m_open = false;
  m_cur = m_max = 0;
}

// Returns fewer bytes than asked when the stream runs out; callers that need them all go through
// ReadExact.
size_t CArchive::Read(void* buffer, size_t count) {
  CheckLoading();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (m_cur == m_max) {
      // Large reads go straight to the stream; small ones refill the buffer.
      if (count - done >= m_bufferSize) {
        // Read straight into the caller's memory, and tried once: a short result is taken as the
        // end of the data, so a stream's Read has to fill the request while it still has bytes.
        const size_t n = m_stream.Read(out + done, count - done);
        done += n;
        break;
      }
      m_cur = 0;
      m_max = m_stream.Read(m_buffer.get(), m_bufferSize);
      if (m_max == 0) break;
    }
    const size_t n = std::min(count - done, m_max - m_cur);
    std::memcpy(out + done, m_buffer.get() + m_cur, n);
    m_cur += n;
    done += n;
  }
  return done;
}

// Bytes read before the shortage stay consumed, so the archive cannot be resumed at the value that
// failed.
void CArchive::ReadExact(void* buffer, size_t count) {
  if (Read(buffer, count) != count) Throw(CArchiveException::endOfFile);
}

void CArchive::WriteThrough(const void* buffer, size_t count) {
  CheckStoring();
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (count) {
    // A full buffer is written when more data arrives, not at the moment it fills, so the last
    // bytes reach the stream through Flush or Close.
    if (m_cur == m_bufferSize) {
      m_cur = 0;
      m_stream.Write(m_buffer.get(), m_bufferSize);
    }
    const size_t n = std::min(count, m_bufferSize - m_cur);
    std::memcpy(m_buffer.get() + m_cur, in, n);
    m_cur += n;
    in += n;
    count -= n;
  }
}

// ---- fixed-width values -------------------------------------------------------

uint8_t CArchive::ReadByte() {
  uint8_t b;
  ReadExact(&b, 1);
  return b;
}

uint16_t CArchive::ReadWord() {
  uint8_t b[2];
  ReadExact(b, 2);
  // Built from single bytes, so the host's byte order does not matter: 0x34 0x12 gives 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDword() {
  uint8_t b[4];
  ReadExact(b, 4);
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

uint64_t CArchive::ReadQword() {
  // The low half is read in a statement of its own because the operands of | have no fixed order
  // of evaluation; two reads in one expression could swap the halves.
  const uint64_t lo = ReadDword();
  return lo | (uint64_t{ReadDword()} << 32);
}

CArchive& CArchive::operator>>(uint8_t& v) { v = ReadByte(); return *this; }
CArchive& CArchive::operator>>(int8_t& v) { v = static_cast<int8_t>(ReadByte()); return *this; }
CArchive& CArchive::operator>>(char& v) { v = static_cast<char>(ReadByte()); return *this; }
// A stored byte other than 0 counts as true.
CArchive& CArchive::operator>>(bool& v) { v = ReadByte() != 0; return *this; }
CArchive& CArchive::operator>>(uint16_t& v) { v = ReadWord(); return *this; }
CArchive& CArchive::operator>>(int16_t& v) { v = static_cast<int16_t>(ReadWord()); return *this; }
CArchive& CArchive::operator>>(char16_t& v) { v = static_cast<char16_t>(ReadWord()); return *this; }
CArchive& CArchive::operator>>(uint32_t& v) { v = ReadDword(); return *this; }
CArchive& CArchive::operator>>(int32_t& v) { v = static_cast<int32_t>(ReadDword()); return *this; }
CArchive& CArchive::operator>>(uint64_t& v) { v = ReadQword(); return *this; }
CArchive& CArchive::operator>>(int64_t& v) { v = static_cast<int64_t>(ReadQword()); return *this; }
CArchive& CArchive::operator>>(long long& v) { v = static_cast<long long>(ReadQword()); return *this; }
CArchive& CArchive::operator>>(unsigned long long& v) { v = ReadQword(); return *this; }

CArchive& CArchive::operator>>(float& v) {
  const uint32_t bits = ReadDword();
  // Copies the bit pattern as it is; a cast would convert the number instead.
  std::memcpy(&v, &bits, 4);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  const uint64_t bits = ReadQword();
  std::memcpy(&v, &bits, 8);
  return *this;
}

// ---- counts and texts ---------------------------------------------------------

void CArchive::WriteCount(uint64_t count) {
  // 0xFFFF is the escape to the wider form, so 65535 itself needs it. 70000 is stored as 0xFFFF
  // and then 0x00011170, six bytes in all.
  if (count < 0xFFFF) {
    *this << static_cast<uint16_t>(count);
    return;
  }
  *this << uint16_t{0xFFFF};
  if (count < 0xFFFFFFFFu) {
    *this << static_cast<uint32_t>(count);
    return;
  }
  *this << uint32_t{0xFFFFFFFFu} << count;
}

// The count comes unchecked from the stream, so a caller should not reserve memory on its word
// alone.
uint64_t CArchive::ReadCount() {
  const uint16_t w = ReadWord();
  if (w != 0xFFFF) return w;
  const uint32_t d = ReadDword();
  if (d != 0xFFFFFFFFu) return d;
  return ReadQword();
}

void CArchive::WriteLength(uint64_t length) {
  // Lengths start with one byte, unlike counts: 5 is stored as 05, and 300 as FF 2C 01.
  if (length < 0xFF) {
    *this << static_cast<uint8_t>(length);
    return;
  }
  *this << uint8_t{0xFF};
  // The limit is one lower than for counts because 0xFFFE in this place marks a UTF-16 text; a
  // length of 65534 therefore takes the 32-bit form.
  if (length < 0xFFFE) {
    *this << static_cast<uint16_t>(length);
    return;
  }
  *this << uint16_t{0xFFFF};
  if (length < 0xFFFFFFFFu) {
    *this << static_cast<uint32_t>(length);
    return;
  }
  *this << uint32_t{0xFFFFFFFFu} << length;
}

// The result counts UTF-16 units when unicode comes back true, else bytes. The bytes FF FE FF 05
// give unicode and 5; a plain 05 gives 5 bytes.
uint64_t CArchive::ReadLength(bool& unicode) {
  unicode = false;
  const uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  const uint16_t w = ReadWord();
  if (w == 0xFFFE) {
    // The UTF-16 marker; the length follows in its own escaped form, in
    // which a second marker would be malformed.
    unicode = true;
    const uint8_t b2 = ReadByte();
    if (b2 < 0xFF) return b2;
    const uint16_t w2 = ReadWord();
    if (w2 == 0xFFFE) Throw(CArchiveException::genericException);
    if (w2 < 0xFFFF) return w2;
    const uint32_t d2 = ReadDword();
    return d2 < 0xFFFFFFFFu ? d2 : ReadQword();
  }
  if (w < 0xFFFF) return w;
  const uint32_t d = ReadDword();
  return d < 0xFFFFFFFFu ? d : ReadQword();
}

std::string CArchive::ReadBytes(uint64_t count) {
  std::string bytes;
  while (count) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, kReadChunk));
    const size_t at = bytes.size();
    bytes.resize(at + piece);
    // Throws endOfFile at the first piece the stream cannot fill, before more memory is taken for
    // the rest.
    ReadExact(bytes.data() + at, piece);
    count -= piece;
  }
  return bytes;
}

std::wstring CArchive::ReadUtf16(uint64_t units) {
  // Doubling a larger number would wrap: 2^63 units would become 0 bytes and read as an empty
  // text. No stream holds that much, hence endOfFile.
  if (units > UINT64_MAX / 2) Throw(CArchiveException::endOfFile);
  const std::string bytes = ReadBytes(units * 2);
  return text::FromUtf16LE(bytes.data(), bytes.size());
}

// The marker is written even for an empty text, which becomes FF FE FF 00. The length counts
// 16-bit units, not wide characters of the source text.
void CArchive::WriteString(std::wstring_view text) {
  const std::string utf16 = text::ToUtf16LE(text);
  *this << uint8_t{0xFF} << uint16_t{0xFFFE};
  WriteLength(utf16.size() / 2);
  Write(utf16.data(), utf16.size());
}

// The bytes go out as they are, without the marker, so ReadStringW takes them for ANSI text.
void CArchive::WriteStringA(std::string_view bytes) {
  WriteLength(bytes.size());
  Write(bytes.data(), bytes.size());
}

std::wstring CArchive::ReadStringW() {
  bool unicode = false;
  const uint64_t length = ReadLength(unicode);
  if (unicode) return ReadUtf16(length);
  return text::FromAnsi(ReadBytes(length));
}

// Accepts both stored forms, as ReadStringW does, so the reader need not know which of the two
// writers was used.
std::string CArchive::ReadStringA() {
  bool unicode = false;
  const uint64_t length = ReadLength(unicode);
  if (unicode) return text::ToAnsi(ReadUtf16(length));
  return ReadBytes(length);
}

// ---- object graphs -----------------------------------------------------------

uint32_t CArchive::NextIndex() {
  // Hands out the current count as the index and then steps it; at the limit it throws before a
  // number is used.
  if (m_mapCount > kMaxMapCount) Throw(CArchiveException::badIndex);
  return m_mapCount++;
}

// Gives the slot holding the key or the empty slot where it belongs, by linear probing. The mask
// needs a table size that is a power of two, and the search ends because Insert keeps at least
// half the slots empty.
size_t CArchive::CStoreMap::SlotOf(const void* key) const {
  // Fibonacci hashing of the address; objects are at least 8 bytes apart.
  const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 3;
  const size_t mask = m_slots.size() - 1;
  size_t slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (m_slots[slot].key && m_slots[slot].key != key) slot = (slot + 1) & mask;
  return slot;
}

const uint32_t* CArchive::CStoreMap::Find(const void* key) const {
  // With no slots the mask in SlotOf would wrap to all ones and the probe would index an empty
  // table.
  if (m_slots.empty()) return nullptr;
  const SSlot& s = m_slots[SlotOf(key)];
  return s.key ? &s.index : nullptr;
}

bool CArchive::CStoreMap::Insert(const void* key, uint32_t index) {
  // Counts the entry about to be added: with 64 slots, the 33rd insertion doubles the table.
  // Growing moves the entries, so it must come before the slot is looked up.
  if ((m_count + 1) * 2 > m_slots.size()) Grow(std::max<size_t>(64, m_slots.size() * 2));
  SSlot& s = m_slots[SlotOf(key)];
  if (s.key) return false;
  s = SSlot{key, index};
  ++m_count;
  return true;
}

// Makes room for count more entries beside those present and does not shrink the table: 100 for an
// empty map gives 256 slots, as 128 would be more than half full.
void CArchive::CStoreMap::Reserve(size_t count) {
  // At most half full, in a power of two.
  size_t slots = std::max<size_t>(64, m_slots.size());
  while ((m_count + count) * 2 > slots) slots *= 2;
  if (slots > m_slots.size()) Grow(slots);
}

void CArchive::CStoreMap::Grow(size_t slots) {
  std::vector<SSlot> table(slots);
  // The new table goes in first because SlotOf works on m_slots; the old entries are then placed
  // afresh, since their slots depend on the table size.
  table.swap(m_slots);
  for (const SSlot& s : table)
    if (s.key) m_slots[SlotOf(s.key)] = s;
}

void CArchive::WriteIndexTag(uint32_t index, bool isClass) {
  // Class 5 becomes 0x8005. Index 0x7FFF no longer fits and becomes 0x7FFF followed by 0x00007FFF
  // for an object or 0x80007FFF for a class.
  if (index < kBigObjectTag) {
    *this << static_cast<uint16_t>(isClass ? (kClassTag | index) : index);
  } else {
    *this << kBigObjectTag << (isClass ? (kBigClassTag | index) : index);
  }
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  CheckStoring();
  if (!cls || !cls->m_lpszClassName || (cls->m_wSchema & 0xFFFFu) == kNoSchema)
    Throw(CArchiveException::badClass);
  // The name and schema are written on the class's first use in the archive; afterwards its index
  // is enough.
  if (const uint32_t* index = m_storeMap.Find(cls)) {
    WriteIndexTag(*index, true);
    return;
  }
  const std::string_view name(cls->m_lpszClassName);
  // Refused here because ReadClassTag would refuse the longer name on loading.
  if (name.size() > kMaxClassName) Throw(CArchiveException::badClass);
  *this << kNewClassTag << static_cast<uint16_t>(cls->m_wSchema & 0xFFFFu) << static_cast<uint16_t>(name.size());
  Write(name.data(), name.size());
  m_storeMap.Insert(cls, NextIndex());
}

// An object is known by its address, so shared and circular references are stored once. Objects
// must stay alive while the archive stores: a new one at a freed address would be written as a
// reference to the old.
void CArchive::WriteObject(const CObject* object) {
  CheckStoring();
  if (!object) {
    *this << kNullTag;
    return;
  }
  if (const uint32_t* index = m_storeMap.Find(object)) {
    WriteIndexTag(*index, false);
    return;
  }
  WriteClass(object->GetRuntimeClass());
  // Numbered after its class and before Serialize, as ReadObject does, so a reference back to the
  // object from inside its own data finds an index.
  m_storeMap.Insert(object, NextIndex());
  // Storing does not change the object; the framework's signature is not const.
  const_cast<CObject*>(object)->Serialize(*this);
}

// Spares the map repeated growth; the stored bytes are the same without it.
void CArchive::ReserveObjects(size_t count) {
  if (m_mode == store) m_storeMap.Reserve(count);
}

// Gives an object an index without writing or reading its data, so references to it resolve.
// Storing skips null and already mapped objects while loading takes a number per call, so both
// sides must map the same new, non-null objects at the same point.
void CArchive::MapObject(const CObject* object) {
  if (!m_open) Throw(CArchiveException::genericException);
  if (m_mode == store) {
    if (object && m_storeMap.Insert(object, m_mapCount)) NextIndex();
  } else {
    NextIndex();
    CLoadEntry e;
    e.object = const_cast<CObject*>(object);
    m_loadArray.push_back(e);
  }
}

// Answers once: the value is cleared by the call. Serialize must ask before it reads a nested
// object, because ReadObject overwrites and then clears it.
uint32_t CArchive::GetObjectSchema() {
  const uint32_t schema = m_objectSchema;
  m_objectSchema = 0xFFFFFFFFu;
  return schema;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, uint32_t* schema) {
  return ReadClassTag(requested, schema, nullptr);
}

// Reads a tag. Returns the class for a class tag (new or back-reference);
// for an object tag returns null with the object index in objectIndex (0 for
// the null reference), or fails with badIndex when no object was expected.
const CRuntimeClass* CArchive::ReadClassTag(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectIndex) {
  CheckLoading();
  const uint16_t tag = ReadWord();
  uint32_t obTag;
  // Both forms are brought to 32 bits with the class mark in the top bit: 0x8005 becomes
  // 0x80000005.
  if (tag == kBigObjectTag) obTag = ReadDword();
  else obTag = (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFFu);
  if (!(obTag & kBigClassTag)) {
    if (!objectIndex) Throw(CArchiveException::badIndex);
    *objectIndex = obTag;
    return nullptr;
  }

  const CRuntimeClass* cls = nullptr;
  uint32_t storedSchema = 0;
  // Tests the 16-bit tag because the widened value is ambiguous: a new class and a long reference
  // to class 0x7FFF both give 0x80007FFF.
  if (tag == kNewClassTag) {
    storedSchema = ReadWord();
    const uint16_t length = ReadWord();
    if (length > kMaxClassName) Throw(CArchiveException::badClass);
    char name[kMaxClassName + 1] = {};
    ReadExact(name, length);
    cls = CRuntimeClass::FromName(std::string_view(name, length));
    if (!cls) Throw(CArchiveException::badClass);
    // A versionable class takes whatever schema was stored and can learn it from GetObjectSchema;
    // for others the number must match.
    if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && (cls->m_wSchema & 0xFFFFu) != storedSchema)
      Throw(CArchiveException::badSchema);
    NextIndex();
    CLoadEntry e;
    e.cls = cls;
    e.schema = storedSchema;
    m_loadArray.push_back(e);
  } else {
    const uint32_t index = obTag & ~kBigClassTag;
    // A class reference must point at a class entry read earlier; index 0, one past the end or the
    // index of an object is malformed.
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls) Throw(CArchiveException::badIndex);
    cls = m_loadArray[index].cls;
    storedSchema = m_loadArray[index].schema;
  }
  if (requested && !cls->IsDerivedFrom(requested)) Throw(CArchiveException::badClass);
  if (schema) *schema = storedSchema;
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
  CheckLoading();
  uint32_t schema = 0, index = 0;
  const CRuntimeClass* cls = ReadClassTag(nullptr, &schema, &index);
  if (!cls) {
    if (index == 0) return nullptr;
    // The entry must hold an object: a class entry, or one mapped with a null object, is refused.
    if (index >= m_loadArray.size() || m_loadArray[index].cls || !m_loadArray[index].object)
      Throw(CArchiveException::badIndex);
    CObject* object = m_loadArray[index].object;
    // A reference is checked against the object's own class, since the same object may be asked
    // for under different base classes.
    if (requested && !object->IsKindOf(requested)) Throw(CArchiveException::badClass);
    return object;
  }
  if (requested && !cls->IsDerivedFrom(requested)) Throw(CArchiveException::badClass);
  // Each nested object costs a Serialize frame on the stack: a stream that
  // nests past any stored form is refused as malformed, not followed.
  if (m_objectDepth >= kMaxObjectNesting) Throw(CArchiveException::badIndex);
  CObject* object = cls->CreateObject();
  if (!object) Throw(CArchiveException::badClass);
  // Listed before Serialize, so an object whose loading throws is still on record.
  m_created.push_back(object);
  // Mapped before its own record is read, so references back to it from
  // inside the record resolve.
  NextIndex();
  CLoadEntry e;
  e.object = object;
  m_loadArray.push_back(e);
  m_objectSchema = schema;
  // The destructor steps the depth back even when Serialize throws, so a failed load does not use
  // up nesting levels.
  struct CArchiveDepthScope {
    uint32_t& depth;
    explicit CArchiveDepthScope(uint32_t& d) : depth(d) { ++depth; }
    ~CArchiveDepthScope() { --depth; }
  } nesting(m_objectDepth);
  object->Serialize(*this);
  // Outside Serialize no schema is current, so a later GetObjectSchema gives 0xFFFFFFFF instead of
  // this object's number.
  m_objectSchema = 0xFFFFFFFFu;
  return object;
}

} // namespace plat::mfc
