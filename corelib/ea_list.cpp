/*
 * Holds a file's "user." attributes in memory as typed objects and moves them between the list and
 * the disk. ReadList takes the first word of a value as its type code and lets the maker
 * registered for that code build the object; WriteList has the objects serialise themselves
 * through GetDataLen and FillData. The makers are static objects that enter a table shared by all
 * lists as they are constructed. Names, values and pointer arrays are malloc memory, while the
 * attribute objects are deleted with delete.
 */
#include "corelib/ea_list.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char Namespace[] = "user.";
constexpr size_t NamespaceLength = sizeof Namespace - 1;
// The value's overhead: two 16-bit words and the closing zero for a text, the two words alone for
// binary data.
constexpr size_t MaxText = 0xFFFF - 5;
constexpr size_t MaxBinary = 0xFFFF - 4;

// The source need not end in a zero; the copy does. Null means that malloc failed.
char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        if (length) std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Null stands for no bytes as well as for a failed malloc; the callers store size 0 in both cases.
unsigned char* CopyBytes(const void* bytes, size_t length) {
    if (length == 0) return nullptr;
    auto copy = static_cast<unsigned char*>(std::malloc(length));
    if (copy) std::memcpy(copy, bytes, length);
    return copy;
}

// Built from single bytes, so neither alignment nor the host's byte order matters: FD FF reads as
// 0xFFFD. The caller makes sure that both bytes exist.
uint16_t Word(const void* value, size_t offset) {
    auto bytes = static_cast<const unsigned char*>(value);
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void PutWord(unsigned char* out, uint16_t word) {
    out[0] = static_cast<unsigned char>(word & 0xFF);
    out[1] = static_cast<unsigned char>(word >> 8);
}

// The file's "user." attribute names, without the prefix.
bool UserNames(const char* path, std::vector<std::string>& names, unsigned long& rc) {
    std::vector<char> list;
    for (;;) {
        // A size of 0 only asks for the length. The list may grow before the second call, which
        // then fails with ERANGE, and the loop asks again.
        ssize_t size = listxattr(path, nullptr, 0);
        if (size < 0) {
            rc = static_cast<unsigned long>(errno);
            return false;
        }
        list.resize(static_cast<size_t>(size));
        ssize_t got = size ? listxattr(path, list.data(), list.size()) : 0;
        if (got >= 0) {
            list.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) {  // ERANGE: the list grew between the calls
            rc = static_cast<unsigned long>(errno);
            return false;
        }
    }
    // The names lie one after another, each closed by a zero, which the extra 1 steps over.
    for (size_t at = 0; at < list.size();) {
        std::string entry(list.data() + at);
        at += entry.size() + 1;
        if (entry.compare(0, NamespaceLength, Namespace) == 0) names.push_back(entry.substr(NamespaceLength));
    }
    return true;
}

}  // namespace

// These start as constants before any constructor runs, so a maker in any source file can register
// during start-up.
EARegistrationObject** EAList::RegisteredEAs = nullptr;
unsigned short EAList::NumRegistered = 0;
unsigned short EAList::RegListSize = 0;

// Registered in this order at start-up: the unknown kind first, as the fallback.
EARegObjTmpl<UnknownEAObject, EAT_UNKNOWN> UnknownEAObject::RegCL;
EARegObjTmpl<TextEAObject, EAT_ASCII> TextEAObject::RegCL;
EARegObjTmpl<BinaryEAObject, EAT_BINARY> BinaryEAObject::RegCL;

EAObject::~EAObject() { std::free(name); }

char* EAObject::GetName() { return name; }

void EAObject::SetName(const char* newName) {
    // The old name is freed before the new one is copied, so newName must not point into it.
    std::free(name);
    name = newName ? CopyText(newName, std::strlen(newName)) : nullptr;
}

EARegistrationObject::EARegistrationObject(unsigned short typeCode) : type(typeCode) {
    EAList::RegisterEAObject(this);
}

// `data` is declared ahead of `size` and so is set first; `size` can then fall to 0 when there is
// no copy, which keeps FillData from reading through null.
UnknownEAObject::UnknownEAObject(void* value, unsigned short valueSize)
    : data(value ? CopyBytes(value, valueSize) : nullptr), size(data ? valueSize : 0) {}

UnknownEAObject::~UnknownEAObject() { std::free(data); }

void UnknownEAObject::FillData(void* buffer) {
    if (size) std::memcpy(buffer, data, size);
}

TextEAObject::TextEAObject(void* value, unsigned short size) {
    // The stored length word is not consulted: everything after the two words is copied, and the
    // strlen calls below end the text at its first zero.
    size_t length = value && size > 4 ? size - 4u : 0;
    text = CopyText(length ? static_cast<const char*>(value) + 4 : "", length);
}

TextEAObject::TextEAObject(const char* source) {
    size_t length = source ? std::strlen(source) : 0;
    text = CopyText(source ? source : "", length < MaxText ? length : MaxText);
}

TextEAObject::~TextEAObject() { std::free(text); }

unsigned short TextEAObject::GetDataLen() {
    size_t length = text ? std::strlen(text) : 0;
    return static_cast<unsigned short>(length + 5);
}

void TextEAObject::FillData(void* buffer) {
    auto out = static_cast<unsigned char*>(buffer);
    size_t length = text ? std::strlen(text) : 0;
    // The length word leaves out the closing zero, though GetDataLen counts it: "ab" is stored as
    // FD FF 02 00 61 62 00, seven bytes.
    PutWord(out, EAT_ASCII);
    PutWord(out + 2, static_cast<uint16_t>(length));
    if (length) std::memcpy(out + 4, text, length);
    out[4 + length] = 0;
}

BinaryEAObject::BinaryEAObject(void* value, unsigned short valueSize) {
    if (!value || valueSize < 4) return;
    // The length word is trusted only as far as the value reaches.
    unsigned short length = Word(value, 2);
    // A 10-byte value that claims 20 bytes keeps the 6 that follow its two words.
    if (length > valueSize - 4) length = static_cast<unsigned short>(valueSize - 4);
    data = CopyBytes(static_cast<const unsigned char*>(value) + 4, length);
    size = data ? length : 0;
}

// Takes bare bytes without the two leading words. Only the order of the arguments tells it from
// the constructor above, which parses a stored value.
BinaryEAObject::BinaryEAObject(unsigned short byteCount, void* source) {
    size_t length = byteCount < MaxBinary ? byteCount : MaxBinary;
    data = source ? CopyBytes(source, length) : nullptr;
    size = data ? static_cast<unsigned short>(length) : 0;
}

BinaryEAObject::~BinaryEAObject() { std::free(data); }

void BinaryEAObject::FillData(void* buffer) {
    auto out = static_cast<unsigned char*>(buffer);
    PutWord(out, EAT_BINARY);
    PutWord(out + 2, size);
    if (size) std::memcpy(out + 4, data, size);
}

EAList::EAList(const char* name) : fileName(CopyText(name ? name : "", name ? std::strlen(name) : 0)) {}

EAList::~EAList() {
    for (unsigned short i = 0; i < count; ++i) delete objects[i];
    std::free(objects);
    std::free(fileName);
}

void EAList::RegisterEAObject(EARegistrationObject* maker) {
    if (NumRegistered == RegListSize) {
        // The result goes to a separate pointer, so the old table survives when realloc fails.
        auto grown = static_cast<EARegistrationObject**>(
            std::realloc(RegisteredEAs, (RegListSize + 10u) * sizeof(EARegistrationObject*)));
        if (!grown) return;
        RegisteredEAs = grown;
        RegListSize = static_cast<unsigned short>(RegListSize + 10);
    }
    RegisteredEAs[NumRegistered++] = maker;
}

// An exact match wins wherever it stands in the table; the first EAT_UNKNOWN maker serves the
// other codes. Null only when neither is registered.
EARegistrationObject* EAList::MakerFor(unsigned short typeCode) {
    EARegistrationObject* fallback = nullptr;
    for (unsigned short i = 0; i < NumRegistered; ++i) {
        if (RegisteredEAs[i]->type == typeCode) return RegisteredEAs[i];
        if (!fallback && RegisteredEAs[i]->type == EAT_UNKNOWN) fallback = RegisteredEAs[i];
    }
    return fallback;
}

unsigned long EAList::ReadList() {
    std::vector<std::string> names;
    rc = 0;
    if (!UserNames(fileName, names, rc)) return rc;
    std::vector<unsigned char> value;
    for (const std::string& eaName : names) {
        std::string full = Namespace + eaName;
        ssize_t size = getxattr(fileName, full.c_str(), nullptr, 0);
        if (size >= 0) {
            // The spare byte keeps the buffer from being empty: with a size of 0, getxattr would
            // report the length and not fetch the value.
            value.resize(static_cast<size_t>(size) + 1);
            size = getxattr(fileName, full.c_str(), value.data(), value.size());
        }
        // Sizes are 16-bit throughout the objects, so a longer value is skipped with E2BIG. The
        // loop goes on, and rc keeps the last such error.
        if (size < 0 || size > 0xFFFF) {
            rc = size < 0 ? static_cast<unsigned long>(errno) : E2BIG;
            continue;  // gone or grown since the listing: keep the others
        }
        // A value of 0 or 1 bytes has no room for a type word and is kept as unknown.
        unsigned short typeCode = size >= 2 ? Word(value.data(), 0) : EAT_UNKNOWN;
        EARegistrationObject* maker = MakerFor(typeCode);
        if (!maker) continue;
        EAObject* object = AddEA(maker, value.data(), static_cast<unsigned short>(size));
        object->SetName(eaName.c_str());
    }
    return rc;
}

unsigned long EAList::WipeDiskEAs() {
    std::vector<std::string> names;
    rc = 0;
    if (!UserNames(fileName, names, rc)) return rc;
    for (const std::string& eaName : names)
        if (removexattr(fileName, (Namespace + eaName).c_str()) < 0 && errno != ENODATA)
            return rc = static_cast<unsigned long>(errno);
    return rc;
}

unsigned long EAList::WriteList() {
    rc = 0;
    std::vector<unsigned char> value;
    for (unsigned short i = 0; i < count; ++i) {
        EAObject* object = objects[i];
        if (!object->GetName() || !*object->GetName()) {
            rc = EINVAL;
            continue;
        }
        value.resize(object->GetDataLen());
        object->FillData(value.data());
        std::string full = Namespace + std::string(object->GetName());
        // Flags of 0 create or replace. When two objects share a name the later one therefore ends
        // up on the file, whereas GetEA by name returns the earlier.
        if (setxattr(fileName, full.c_str(), value.data(), value.size(), 0) < 0 && rc == 0)
            rc = static_cast<unsigned long>(errno);
    }
    // Removal starts only when all values were written. Getting past this line also proves that
    // every object has a name, so the comparison below never meets null.
    if (rc != 0) return rc;

    std::vector<std::string> names;
    if (!UserNames(fileName, names, rc)) return rc;
    for (const std::string& eaName : names) {
        bool listed = false;
        for (unsigned short i = 0; i < count && !listed; ++i) listed = eaName == objects[i]->GetName();
        if (!listed && removexattr(fileName, (Namespace + eaName).c_str()) < 0 && errno != ENODATA)
            return rc = static_cast<unsigned long>(errno);
    }
    int file = open(fileName, O_RDONLY | O_CLOEXEC);
    // fsync pushes the changes to the disk, and a read-only descriptor is enough for it. errno is
    // saved before close can change it.
    if (file < 0 || fsync(file) < 0) rc = static_cast<unsigned long>(errno);
    if (file >= 0) close(file);
    return rc;
}

void EAList::AddEA(EAObject& object) {
    if (count == capacity) {
        // count and capacity are 16-bit: growing in tens stops at 65530, before the sum could
        // wrap.
        if (capacity > 0xFFFF - 10) return;
        auto grown = static_cast<EAObject**>(std::realloc(objects, (capacity + 10u) * sizeof(EAObject*)));
        if (!grown) return;
        objects = grown;
        capacity = static_cast<unsigned short>(capacity + 10);
    }
    objects[count++] = &object;
}

// The new object has no name yet; WriteList answers EINVAL for it until SetName is called.
EAObject* EAList::AddEA(EARegistrationObject* maker, void* value, unsigned short size) {
    EAObject* object = maker->CreateEA(value, size);
    AddEA(*object);
    return object;
}

EAObject* EAList::GetEA(const char* eaName) {
    for (unsigned short i = 0; i < count; ++i)
        if (eaName && objects[i]->GetName() && std::strcmp(objects[i]->GetName(), eaName) == 0)
            return objects[i];
    // `empty` is a member of the list and must not be deleted. Its data is null and its length 0,
    // but its type is EAT_UNKNOWN like that of real entries, so compare the pointer with &empty to
    // detect a miss.
    return &empty;
}

EAObject* EAList::GetEA(unsigned short index) { return index < count ? objects[index] : &empty; }

// The search includes `start` itself; a start at or past the end finds nothing.
EAObject* EAList::GetEA(unsigned short typeCode, unsigned short start) {
    for (unsigned short i = start; i < count; ++i)
        if (objects[i]->GetType() == typeCode) return objects[i];
    return &empty;
}

int EAList::DeleteEA(unsigned short index) {
    if (index >= count) return 1;
    delete objects[index];
    // Closes the gap: deleting index 1 of 5 moves three pointers down. Later entries change their
    // index, so a loop that deletes must look at the same index again.
    std::memmove(objects + index, objects + index + 1, (count - index - 1u) * sizeof(EAObject*));
    --count;
    return 0;
}

int EAList::DeleteEA(const char* eaName) {
    for (unsigned short i = 0; i < count; ++i)
        if (eaName && objects[i]->GetName() && std::strcmp(objects[i]->GetName(), eaName) == 0)
            return DeleteEA(i);
    return 1;
}
