// An owned, heap-allocated zero-terminated string that can load its text from
// a module's string tables (see resource.h for modules and the table layout).
#pragma once

class StringObj {
public:
    StringObj() = default;
    StringObj(const char* source);
    // Loads string `id` of `module` (0: the calling program).
    StringObj(int id, int module);
    StringObj(const StringObj& other);
    ~StringObj();

    // The text stays null when the module, its bundle or the string is missing.
    void LoadStringFromRes(int id, int module);

    StringObj& operator=(const StringObj& other);
    StringObj& operator=(const char* source);
    StringObj operator+(const StringObj& other) const;
    StringObj operator+(const char* other) const;

    char* text = nullptr;  // null: no text
};
