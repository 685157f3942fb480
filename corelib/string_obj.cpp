/*
 * Each object owns one malloc'd buffer, or holds null for no text, and releases it with free.
 * Constructors and assignments copy their source through Duplicate, so no two objects share a
 * buffer. Loading fetches a bundle through GetResource, walks to the wanted entry and copies that
 * out, so the text does not depend on the resource afterwards.
 */
#include "corelib/string_obj.h"

#include "corelib/resource.h"

#include <cstdlib>
#include <cstring>

namespace {

char* Duplicate(const char* source) {
    if (!source) return nullptr;
    size_t length = std::strlen(source);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, source, length + 1);
    return copy;
}

// A null side counts as empty, so joining two nulls gives an allocated empty string, not null.
char* Concatenate(const char* left, const char* right) {
    size_t a = left ? std::strlen(left) : 0, b = right ? std::strlen(right) : 0;
    char* joined = static_cast<char*>(std::malloc(a + b + 1));
    if (!joined) return nullptr;
    if (a) std::memcpy(joined, left, a);
    if (b) std::memcpy(joined + a, right, b);
    joined[a + b] = 0;
    return joined;
}

constexpr int StringsPerBundle = 16;

}  // namespace

StringObj::StringObj(const char* source) : text(Duplicate(source)) {}

StringObj::StringObj(int id, int module) { LoadStringFromRes(id, module); }

StringObj::StringObj(const StringObj& other) : text(Duplicate(other.text)) {}

StringObj::~StringObj() { std::free(text); }

void StringObj::LoadStringFromRes(int id, int module) {
    std::free(text);
    text = nullptr;
    // Bundles hold 16 strings and are numbered from 1: id 35 is entry 3 of bundle 3. The bundle
    // number must fit the 16-bit resource name.
    if (id < 0 || module < 0 || id / StringsPerBundle + 1 > 0xFFFF) return;
    const void* resource = nullptr;
    unsigned long size = 0;
    if (corelib::GetResource(static_cast<unsigned long>(module), corelib::RT_STRING,
                             static_cast<unsigned short>(id / StringsPerBundle + 1), &resource, &size) != 0)
        return;
    // Walk the bundle: code page, then (length, text and zero) per entry.
    auto bytes = static_cast<const unsigned char*>(resource);
    unsigned long at = 2;
    for (int entry = 0; at < size; ++entry) {
        unsigned length = bytes[at];
        // An entry that runs past the end of the bundle stops the walk with the text still null.
        if (at + 1 + length > size) return;
        if (entry == id % StringsPerBundle) {
            // The length includes the closing zero, which Duplicate needs to find the end; an
            // entry without one gives no text.
            if (length > 0 && bytes[at + length] == 0)
                text = Duplicate(reinterpret_cast<const char*>(bytes + at + 1));
            return;
        }
        at += 1 + length;
    }
}

StringObj& StringObj::operator=(const StringObj& other) {
    if (this != &other) {
        char* copy = Duplicate(other.text);
        std::free(text);
        text = copy;
    }
    return *this;
}

StringObj& StringObj::operator=(const char* source) {
    // Copied before the old text is freed, so source may point into this object's own text.
    char* copy = Duplicate(source);
    std::free(text);
    text = copy;
    return *this;
}

StringObj StringObj::operator+(const StringObj& other) const { return *this + other.text; }

StringObj StringObj::operator+(const char* other) const {
    StringObj joined;
    joined.text = Concatenate(text, other);
    return joined;
}
