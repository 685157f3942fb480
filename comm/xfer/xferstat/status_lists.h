// The two lists a status box keeps of what it showed: its message lines and
// its result line per file. Each element owns its text (a new[] array).
#pragma once

#include <cstdint>

struct MessageElement {
    explicit MessageElement(char* text) : text(text) {}
    ~MessageElement() { delete[] text; }
    MessageElement(const MessageElement&) = delete;
    MessageElement& operator=(const MessageElement&) = delete;
    char* text;
    MessageElement* next = nullptr;
};

struct FileElement {
    FileElement(char* text, uint32_t value) : text(text), value(value) {}
    ~FileElement() { delete[] text; }
    FileElement(const FileElement&) = delete;
    FileElement& operator=(const FileElement&) = delete;
    char* text;
    uint32_t value;  // the file's rate; 0 for a failed or skipped file
    FileElement* next = nullptr;
};

// Appends at the end (tail is the last element, null while the list is
// empty); the first element becomes the head.
template <class Element>
void AppendElement(Element*& head, Element*& tail, Element* element) {
    (tail != nullptr ? tail->next : head) = element;
    tail = element;
}

template <class Element>
void FreeElements(Element*& head, Element*& tail) {
    tail = nullptr;
    while (head != nullptr) {
        Element* next = head->next;
        delete head;
        head = next;
    }
}
