// Typed extended attributes of one file, as the key-program tools tag their
// output with: an EAList reads every attribute into an EAObject of the class
// registered for its type code, edits the list, and writes it back.
//
// Platform: Linux extended attributes in the "user." namespace, named
// "user." + the attribute name; each value is stored byte-exact in the
// attribute format (16-bit little-endian type code first). A file system
// without user attributes makes the calls store ENOTSUP (errno values are the
// return codes here). A value is at most 65535 bytes; a file system may allow
// less (ext4: one block) and then the write stores its error.
#pragma once

#include <cstdint>

inline constexpr unsigned short EAT_UNKNOWN = 0;
inline constexpr unsigned short EAT_ASCII = 0xFFFD;
inline constexpr unsigned short EAT_BINARY = 0xFFFE;

class EAObject {
public:
    EAObject() = default;
    EAObject(const EAObject&) = delete;
    EAObject& operator=(const EAObject&) = delete;

    virtual ~EAObject();
    virtual unsigned short GetType() = 0;
    virtual char* GetName();
    virtual void SetName(const char* newName);
    virtual void* GetData() = 0;
    virtual unsigned short GetDataLen() = 0;
    // Writes GetDataLen() bytes: the value as stored on the file.
    virtual void FillData(void* buffer) = 0;

    char* name = nullptr;
};

class EAList;

// Makes the EAObject for one attribute type; constructing one registers it.
class EARegistrationObject {
public:
    explicit EARegistrationObject(unsigned short typeCode);
    virtual ~EARegistrationObject() = default;
    virtual EAObject* CreateEA(void* value, unsigned short size) = 0;

    unsigned short type;
};

template <class T, unsigned short code>
class EARegObjTmpl : public EARegistrationObject {
public:
    EARegObjTmpl() : EARegistrationObject(code) {}
    EAObject* CreateEA(void* value, unsigned short size) override { return new T(value, size); }
};

// Any value, kept as raw bytes (its type word included).
class UnknownEAObject : public EAObject {
public:
    UnknownEAObject(void* value, unsigned short size);
    ~UnknownEAObject() override;
    unsigned short GetType() override { return EAT_UNKNOWN; }
    void* GetData() override { return data; }
    unsigned short GetDataLen() override { return size; }
    void FillData(void* buffer) override;

    unsigned char* data = nullptr;
    unsigned short size = 0;
    static EARegObjTmpl<UnknownEAObject, EAT_UNKNOWN> RegCL;
};

// Value: type, text length (16-bit each), the text and its zero. Texts are
// cut at 65530 bytes so that the value fits its 16-bit length.
class TextEAObject : public EAObject {
public:
    TextEAObject(void* value, unsigned short size);
    explicit TextEAObject(const char* text);
    ~TextEAObject() override;
    unsigned short GetType() override { return EAT_ASCII; }
    void* GetData() override { return text; }
    unsigned short GetDataLen() override;
    void FillData(void* buffer) override;

    char* text = nullptr;
    static EARegObjTmpl<TextEAObject, EAT_ASCII> RegCL;
};

// Value: type, byte count (16-bit each), the bytes.
class BinaryEAObject : public EAObject {
public:
    BinaryEAObject(void* value, unsigned short size);
    BinaryEAObject(unsigned short size, void* data);
    ~BinaryEAObject() override;
    unsigned short GetType() override { return EAT_BINARY; }
    void* GetData() override { return data; }
    unsigned short GetDataLen() override { return static_cast<unsigned short>(size + 4); }
    void FillData(void* buffer) override;

    unsigned char* data = nullptr;
    unsigned short size = 0;
    static EARegObjTmpl<BinaryEAObject, EAT_BINARY> RegCL;
};

class EAList {
public:
    explicit EAList(const char* fileName);
    ~EAList();
    EAList(const EAList&) = delete;
    EAList& operator=(const EAList&) = delete;

    // Appends an object for each attribute of the file.
    unsigned long ReadList();
    // Makes the file's attributes exactly the list. The new values are written
    // before the attributes no longer listed are removed, so a failure part
    // way loses no attribute the file had.
    unsigned long WriteList();
    unsigned long WipeDiskEAs();

    void AddEA(EAObject& object);  // the list owns it (a heap object) from now on
    EAObject* AddEA(EARegistrationObject* maker, void* value, unsigned short size);

    // Lookups return &empty, never null, when nothing matches.
    EAObject* GetEA(const char* eaName);
    EAObject* GetEA(unsigned short index);
    EAObject* GetEA(int index) { return GetEA(static_cast<unsigned short>(index < 0 ? 0xFFFF : index)); }
    EAObject* GetEA(unsigned short typeCode, unsigned short start);
    // 0 when deleted, 1 when nothing matched.
    int DeleteEA(const char* eaName);
    int DeleteEA(unsigned short index);
    int DeleteEA(int index) { return DeleteEA(static_cast<unsigned short>(index < 0 ? 0xFFFF : index)); }

    static void RegisterEAObject(EARegistrationObject* maker);
    static void DeregisterEAObject(EARegistrationObject&) {}
    static void DeregisterEAObject(unsigned short) {}

    static EARegistrationObject** RegisteredEAs;
    static unsigned short NumRegistered;
    static unsigned short RegListSize;

    char* fileName = nullptr;
    EAObject** objects = nullptr;
    unsigned short count = 0;
    unsigned short capacity = 0;
    UnknownEAObject empty{nullptr, 0};
    unsigned long rc = 0;  // errno of the last failed file call, 0 after success

private:
    static EARegistrationObject* MakerFor(unsigned short typeCode);
};
