/*
 * Keeps a process-wide list of resource tables and reads the item trees stored in them. Tables
 * enter and leave through RegisterResources and DeregisterResources; lookups turn a name or dlopen
 * handle into a slot number, which GetResource resolves through Find, all under one mutex.
 * GetResource hands out pointers into the module's own data, so they must not be used after that
 * module is unloaded. ResourceItem works on such a block without the registry or its lock,
 * checking offsets against the item's size, with offset 0 meaning damage.
 */
#include "corelib/resource.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <vector>

namespace corelib {

namespace {

struct Module {
    const ResourceTable* table;
    const void* linkMap;  // identifies the loaded object the table lives in
    std::string file;     // that object's file name without its directory
};

struct Registry {
    std::mutex lock;
    std::vector<Module> modules;  // handle = index + 1; slots of unloaded modules stay empty
};

// Built on the first call, so tables can register during static initialization whatever the order.
Registry& TheRegistry() {
    // Never destroyed: modules may deregister during exit in any order.
    static Registry* registry = new Registry;
    return *registry;
}

std::string BaseName(const char* path) {
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    return slash ? slash + 1 : (path ? path : "");
}

// The module for a handle, under the registry lock.
const Module* Find(Registry& registry, unsigned long handle) {
    // The returned pointer aims into the vector, which a later registration may reallocate, so
    // callers must finish with it before releasing the lock.
    if (handle == 0) {
        for (const Module& m : registry.modules)
            if (m.table && m.table->isProgram) return &m;
        return nullptr;
    }
    // Small values are slot numbers: with five slots, 3 means modules[2]. An emptied slot yields
    // null here and is not tried as an address; larger values are compared with the link map
    // addresses.
    if (handle <= registry.modules.size())
        return registry.modules[handle - 1].table ? &registry.modules[handle - 1] : nullptr;
    for (const Module& m : registry.modules)
        if (m.table && reinterpret_cast<unsigned long>(m.linkMap) == handle) return &m;
    return nullptr;
}

uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Long(const unsigned char* p) {
    // The top byte is widened to unsigned before the shift, since 0x80 or more would otherwise
    // reach the sign bit of int.
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Offset past the string at `at`, or 0 when it does not fit in `size`.
unsigned long SkipString(const unsigned char* data, unsigned long size, unsigned long at) {
    if (at + 2 > size) return 0;
    // Two length bytes, the text and its zero: a 4-byte keyword at offset 8 ends at 8 + 2 + 4 + 1
    // = 15. A real end is at least 3, which leaves 0 free to signal failure.
    unsigned long end = at + 2 + Word(data + at) + 1;
    return end <= size && data[end - 1] == 0 ? end : 0;
}

constexpr unsigned char ArgNumber = 1;
constexpr unsigned long ItemHeader = 8;

}  // namespace

void RegisterResources(const ResourceTable* table) {
    Dl_info info{};
    void* linkMap = nullptr;
    dladdr1(table, &info, &linkMap, RTLD_DL_LINKMAP);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.modules.push_back({table, linkMap, BaseName(info.dli_fname)});
}

void DeregisterResources(const ResourceTable* table) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The slot is blanked, not erased, because erasing would shift later modules and change
    // handles already given out.
    for (Module& m : registry.modules)
        if (m.table == table) m = {nullptr, nullptr, {}};
}

unsigned long QueryModuleHandle(const char* name, unsigned long* module) {
    if (!name || !module) return ERROR_INVALID_PARAMETER;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (size_t i = 0; i < registry.modules.size(); ++i) {
        const Module& m = registry.modules[i];
        // Either the table's own name or the object's file name matches; the earliest registered
        // match wins.
        if (m.table && (std::strcmp(m.table->module, name) == 0 || m.file == name)) {
            *module = i + 1;
            return NO_ERROR;
        }
    }
    return ERROR_MOD_NOT_FOUND;
}

unsigned long ModuleFromDlHandle(void* dlHandle, unsigned long* module) {
    link_map* map = nullptr;
    if (!dlHandle || !module || dlinfo(dlHandle, RTLD_DI_LINKMAP, &map) != 0) return ERROR_INVALID_HANDLE;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Matches on the loaded object itself, so the name it was opened under does not matter.
    for (size_t i = 0; i < registry.modules.size(); ++i)
        if (registry.modules[i].table && registry.modules[i].linkMap == map) {
            *module = i + 1;
            return NO_ERROR;
        }
    return ERROR_MOD_NOT_FOUND;
}

unsigned long GetResource(unsigned long module, unsigned short type, unsigned short id, const void** data,
                          unsigned long* size) {
    if (!data || !size) return ERROR_INVALID_PARAMETER;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const Module* m = Find(registry, module);
    if (!m) return ERROR_INVALID_HANDLE;
    for (unsigned long i = 0; i < m->table->count; ++i) {
        const ResourceEntry& entry = m->table->entries[i];
        if (entry.type == type && entry.id == id) {
            *data = entry.data;
            *size = entry.size;
            return NO_ERROR;
        }
    }
    return ERROR_RESOURCE_NOT_FOUND;
}

ResourceItem::ResourceItem(const void* data, unsigned long size) {
    auto bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < ItemHeader) return;
    unsigned long own = Long(bytes);
    // The stored size must cover the header, stay within the block and hold a complete keyword.
    // Otherwise the members keep their defaults and Valid() is false.
    if (own < ItemHeader || own > size || !SkipString(bytes, own, ItemHeader)) return;
    data_ = bytes;
    size_ = own;
    argCount_ = Word(bytes + 4);
    childCount_ = Word(bytes + 6);
}

const char* ResourceItem::Keyword() const {
    return Valid() ? reinterpret_cast<const char*>(data_ + ItemHeader + 2) : "";
}

unsigned long ResourceItem::ArgOffset(unsigned index) const {
    unsigned long at = SkipString(data_, size_, ItemHeader);
    for (unsigned i = 0; at && i <= index; ++i) {
        if (at >= size_) return 0;
        // A number takes 5 bytes, kind and value, so one at offset 15 ends at 20. Other kinds are
        // strings after the kind byte.
        at = data_[at] == ArgNumber ? (at + 5 <= size_ ? at + 5 : 0) : SkipString(data_, size_, at + 1);
    }
    return at;
}

bool ResourceItem::IsNumber(unsigned index) const {
    if (!Valid() || index >= argCount_) return false;
    // An argument starts where the previous one ends, and the first starts after the keyword.
    // ArgOffset(index) then confirms that the value fits too.
    unsigned long start = index ? ArgOffset(index - 1) : SkipString(data_, size_, ItemHeader);
    return start && ArgOffset(index) && data_[start] == ArgNumber;
}

long ResourceItem::Number(unsigned index) const {
    if (!IsNumber(index)) return 0;
    unsigned long start = index ? ArgOffset(index - 1) : SkipString(data_, size_, ItemHeader);
    // Going through int32_t keeps the sign: bytes FF FF FF FF read as -1.
    return static_cast<int32_t>(Long(data_ + start + 1));
}

const char* ResourceItem::Text(unsigned index) const {
    if (!Valid() || index >= argCount_ || IsNumber(index)) return nullptr;
    unsigned long start = index ? ArgOffset(index - 1) : SkipString(data_, size_, ItemHeader);
    if (!start || !ArgOffset(index)) return nullptr;
    // Skips the kind byte and the two length bytes; the terminating zero was checked by
    // SkipString.
    return reinterpret_cast<const char*>(data_ + start + 3);
}

ResourceItem ResourceItem::Child(unsigned index) const {
    if (!Valid() || index >= childCount_) return {};
    // Children follow the last argument, or the keyword when there are none.
    unsigned long at = argCount_ ? ArgOffset(argCount_ - 1) : SkipString(data_, size_, ItemHeader);
    for (unsigned i = 0; at && at + 4 <= size_; ++i) {
        ResourceItem child(data_ + at, size_ - at);
        if (!child.Valid()) return {};
        if (i == index) return child;
        // A valid child has a size of at least ItemHeader, so the walk always advances, passing a
        // child's whole subtree in one step.
        at += child.size_;
    }
    return {};
}

}  // namespace corelib
