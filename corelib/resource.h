// Resources compiled into a module (program, shared library or plug-in):
// string tables, dialog templates, menus, accelerator tables, bitmaps and
// pointers, found by (module, type, id).
//
// Platform: each module links a table generated at build time from its own
// resource source (see cmake/kaltrix_resources.cmake for the format and the
// kaltrix_resources() call); the table registers itself when the module is
// loaded and leaves when it is unloaded. A module handle is a small number
// from this registry: 0 is the calling program, QueryModuleHandle finds a
// loaded module by name and ModuleFromDlHandle turns a dlopen handle into
// one; GetResource also accepts a dlopen handle itself. Resource data is
// read-only and lives as long as its module; there is nothing to free.
//
// Layouts (little-endian):
//   string table (RT_STRING, id = string id / 16 + 1): 16-bit code page, then
//     16 entries, each a length byte (the terminating zero included) and the
//     text with its zero; a length of 0 marks a string the bundle lacks.
//   bitmaps and pointers: the image file as it was given (BMP, PNG, ...).
//   menus, dialogs, accelerator tables: one item tree, read with
//     ResourceItem: an item is u32 size of the item with its children,
//     u16 argument count, u16 child count, the keyword as a string, the
//     arguments (u8 kind: 1 number as i32, 2 string, 3 word, then the value),
//     then the children. A string is u16 length, the bytes and a zero.
#pragma once

#include "corelib/return_codes.h"

#include <cstdint>

namespace corelib {

enum ResourceType : unsigned short {
    RT_POINTER = 1,  // icons too
    RT_BITMAP = 2,
    RT_MENU = 3,
    RT_DIALOG = 4,
    RT_STRING = 5,
    RT_ACCELTABLE = 8,
    RT_RCDATA = 9,
};

inline constexpr unsigned long ERROR_MOD_NOT_FOUND = 126;
inline constexpr unsigned long ERROR_RESOURCE_NOT_FOUND = 1814;

struct ResourceEntry {
    unsigned short type;
    unsigned short id;
    const unsigned char* data;
    unsigned long size;
};

// What the generated code of one module hands to the registry.
struct ResourceTable {
    const char* module;  // the module's name, e.g. "ledctl"
    int isProgram;       // the table of an executable answers module 0
    const ResourceEntry* entries;
    unsigned long count;
};

void RegisterResources(const ResourceTable* table);
void DeregisterResources(const ResourceTable* table);

unsigned long QueryModuleHandle(const char* name, unsigned long* module);
unsigned long ModuleFromDlHandle(void* dlHandle, unsigned long* module);
unsigned long GetResource(unsigned long module, unsigned short type, unsigned short id, const void** data,
                          unsigned long* size);

// One item of a menu, dialog or accelerator tree, read in place. A damaged or
// truncated tree reads as items with nothing in them, never past its end.
class ResourceItem {
public:
    ResourceItem() = default;
    // The root item of a tree resource.
    ResourceItem(const void* data, unsigned long size);

    bool Valid() const { return size_ != 0; }
    const char* Keyword() const;
    unsigned ArgCount() const { return argCount_; }
    // 0 when the argument is missing or not a number.
    long Number(unsigned index) const;
    // The text of a string or word argument; null for numbers and missing ones.
    const char* Text(unsigned index) const;
    bool IsNumber(unsigned index) const;
    unsigned ChildCount() const { return childCount_; }
    ResourceItem Child(unsigned index) const;

private:
    // Offset just past the argument `index`, or 0 when the tree is damaged.
    unsigned long ArgOffset(unsigned index) const;

    const unsigned char* data_ = nullptr;
    unsigned long size_ = 0;
    unsigned argCount_ = 0, childCount_ = 0;
};

}  // namespace corelib
