/*
 * Exercises the extended-attribute list on a real file, using raw xattr calls as an independent
 * witness of what is on disk. Tests either fill a list, write it and compare the stored bytes, or
 * plant raw bytes and read them back as typed objects. The later tests need no attributes at all:
 * they build lists and objects in memory to check errors, lookup, deletion, registration and
 * bounds.
 */
#include "corelib/ea_list.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A file in a fresh directory under the build tree, where user attributes
// are expected to work; the tests skip, saying why, where they do not.
class EAFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        file = (dir / "tagged.kob").string();
        std::ofstream(file) << "contents";
        // Only an actual attempt shows whether the file system takes user attributes. The probe is
        // removed again so that it cannot turn up in the listings the tests compare.
        if (setxattr(file.c_str(), "user.probe", "x", 1, 0) < 0) {
            // Saved at once, because the calls that build the message may overwrite errno.
            int error = errno;
            GTEST_SKIP() << "the file system under " << dir.parent_path()
                         << " refuses user extended attributes (" << std::strerror(error) << ")";
        }
        removexattr(file.c_str(), "user.probe");
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    Bytes Raw(const char* name) {
        // Linux limits one attribute value to 65536 bytes, so 70000 is enough to fetch it in a
        // single call. A failed call gives an empty vector.
        Bytes value(70000);
        ssize_t got = getxattr(file.c_str(), name, value.data(), value.size());
        value.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return value;
    }
    std::vector<std::string> UserNames() {
        char list[4096];
        ssize_t size = listxattr(file.c_str(), list, sizeof list);
        std::vector<std::string> names;
        // The names are packed one after another, each with its own zero, so a step is the length
        // plus one: "user.one" moves on by 9. An error returns -1 and the loop body does not run.
        for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(list + at)) + 1)
            if (std::strncmp(list + at, "user.", 5) == 0) names.emplace_back(list + at);
        return names;
    }

    testsupport::TempDir scratch_{"ealist", testsupport::BuildTreeTempParent()};
    // Initialised from scratch_, which therefore has to be declared first.
    std::filesystem::path dir = scratch_.path();
    std::string file;
};

TEST_F(EAFile, ValuesAreStoredInTheAttributeFormat) {
    EAList list(file.c_str());
    auto* text = new TextEAObject("abc");
    text->SetName(".TYPE");
    list.AddEA(*text);
    unsigned char bytes[] = {1, 0, 0xFF};
    auto* binary = new BinaryEAObject(sizeof bytes, bytes);
    binary->SetName("KEYDATA");
    list.AddEA(*binary);
    ASSERT_EQ(list.WriteList(), 0u);

    // The type word 0xFFFD comes first, low byte leading, then the length word 3, the text and a
    // zero that the length does not count: 2 + 2 + 3 + 1 = 8 bytes. A binary value has no closing
    // zero and takes 7. The attribute name is "user." plus the object's name, hence the two dots.
    EXPECT_EQ(Raw("user..TYPE"), (Bytes{0xFD, 0xFF, 3, 0, 'a', 'b', 'c', 0}));
    EXPECT_EQ(text->GetDataLen(), 8);
    EXPECT_EQ(Raw("user.KEYDATA"), (Bytes{0xFE, 0xFF, 3, 0, 1, 0, 0xFF}));
    EXPECT_EQ(binary->GetDataLen(), 7);
}

TEST_F(EAFile, TextAndUnregisteredTypeReadBackAsTheirClasses) {
    EAList writer(file.c_str());
    auto* text = new TextEAObject("Key program");
    text->SetName(".SUBJECT");
    writer.AddEA(*text);
    ASSERT_EQ(writer.WriteList(), 0u);
    const unsigned char foreign[] = {0x34, 0x12, 9, 8, 7};  // type 0x1234: nobody registered it
    ASSERT_EQ(setxattr(file.c_str(), "user.FOREIGN", foreign, sizeof foreign, 0), 0);

    EAList reader(file.c_str());
    ASSERT_EQ(reader.ReadList(), 0u);
    ASSERT_EQ(reader.count, 2);
    auto* readText = dynamic_cast<TextEAObject*>(reader.GetEA(".SUBJECT"));
    ASSERT_NE(readText, nullptr);
    EXPECT_STREQ(readText->text, "Key program");
    EXPECT_EQ(readText->GetType(), EAT_ASCII);
    auto* unknown = dynamic_cast<UnknownEAObject*>(reader.GetEA("FOREIGN"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetType(), EAT_UNKNOWN);
    // An unknown object keeps the whole value with its type word, all five bytes, which is what
    // lets WriteList put it back unchanged.
    EXPECT_EQ(Bytes(unknown->data, unknown->data + unknown->size), Bytes(foreign, foreign + sizeof foreign));
    EXPECT_EQ(reader.GetEA(EAT_ASCII, 0), readText);

    // Writing the list back leaves both values byte for byte.
    ASSERT_EQ(reader.WriteList(), 0u);
    EXPECT_EQ(Raw("user.FOREIGN"), Bytes(foreign, foreign + sizeof foreign));
    // The 5 is four header bytes and the closing zero, so the 11 characters take 16 bytes.
    EXPECT_EQ(Raw("user..SUBJECT").size(), std::strlen("Key program") + 5);
}

TEST_F(EAFile, WriteListOfAnEmptyListRemovesEveryUserAttribute) {
    ASSERT_EQ(setxattr(file.c_str(), "user.one", "1", 1, 0), 0);
    ASSERT_EQ(setxattr(file.c_str(), "user.two", "22", 2, 0), 0);
    EAList list(file.c_str());
    // Writing makes the file match the list instead of adding to it, so a list that was never
    // filled wipes the user attributes.
    EXPECT_EQ(list.WriteList(), 0u);
    EXPECT_TRUE(UserNames().empty());
}

TEST_F(EAFile, WriteListReplacesWhatTheFileHad) {
    ASSERT_EQ(setxattr(file.c_str(), "user.stale", "s", 1, 0), 0);
    EAList list(file.c_str());
    auto* text = new TextEAObject("new");
    text->SetName("fresh");
    list.AddEA(*text);
    ASSERT_EQ(list.WriteList(), 0u);
    EXPECT_EQ(UserNames(), std::vector<std::string>{"user.fresh"});
}

TEST_F(EAFile, RegisteredTypeGetsItsOwnClass) {
    struct Stamp : UnknownEAObject {
        Stamp(void* value, unsigned short size) : UnknownEAObject(value, size) {}
    };
    // The registry keeps addresses of registrations, so this one is static and outlives the test.
    // The value's first two bytes form the type 0x4242 that selects Stamp.
    static EARegObjTmpl<Stamp, 0x4242> registration;
    const unsigned char value[] = {0x42, 0x42, 1};
    ASSERT_EQ(setxattr(file.c_str(), "user.STAMP", value, sizeof value, 0), 0);
    EAList list(file.c_str());
    ASSERT_EQ(list.ReadList(), 0u);
    EXPECT_NE(dynamic_cast<Stamp*>(list.GetEA("STAMP")), nullptr);
}

TEST(EAListMissingFile, StoresTheError) {
    EAList list("/nonexistent-kaltrix-dir/file");
    EXPECT_EQ(list.ReadList(), static_cast<unsigned long>(ENOENT));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.WipeDiskEAs(), static_cast<unsigned long>(ENOENT));
}

TEST(EAListLookups, MissReturnsTheEmptyObjectAndDeleteClosesTheGap) {
    EAList list("unused");
    for (const char* n : {"a", "b", "c"}) {
        auto* object = new TextEAObject(n);
        object->SetName(n);
        list.AddEA(*object);
    }
    // A miss yields the list's own empty object and not a null pointer, so a caller can use the
    // result directly. The index given with a type counts from zero among objects of that type, so
    // 3 misses with three texts present.
    EXPECT_EQ(list.GetEA("zzz"), &list.empty);
    EXPECT_EQ(list.GetEA(7), &list.empty);
    EXPECT_EQ(list.GetEA(EAT_BINARY, 0), &list.empty);
    EXPECT_EQ(list.GetEA(EAT_ASCII, 3), &list.empty);
    EXPECT_EQ(list.GetEA(nullptr), &list.empty);
    EXPECT_EQ(list.empty.GetDataLen(), 0);

    // DeleteEA returns 0 when it removed something and 1 when nothing matched. Later objects move
    // down: "c" goes from index 2 to 1, then to 0.
    EXPECT_EQ(list.DeleteEA("b"), 0);
    EXPECT_EQ(list.DeleteEA("b"), 1);
    EXPECT_EQ(list.count, 2);
    EXPECT_STREQ(list.GetEA(1)->GetName(), "c");
    EXPECT_EQ(list.DeleteEA(5), 1);
    EXPECT_EQ(list.DeleteEA(0), 0);
    EXPECT_STREQ(list.GetEA(0)->GetName(), "c");
}

TEST(EAObjects, RegistryStartsWithTheThreeKindsInOrder) {
    // Not an exact count, because the Stamp registration stays in the registry if its test ran
    // earlier in the same process.
    ASSERT_GE(EAList::NumRegistered, 3);
    EXPECT_EQ(EAList::RegListSize % 10, 0);
    EXPECT_EQ(EAList::RegisteredEAs[0], &UnknownEAObject::RegCL);
    EXPECT_EQ(EAList::RegisteredEAs[1], &TextEAObject::RegCL);
    EXPECT_EQ(EAList::RegisteredEAs[2], &BinaryEAObject::RegCL);
}

TEST(EAObjects, MalformedValuesAreReadWithinTheirBounds) {
    // A length word longer than the value, and values too short for a header.
    const unsigned char lying[] = {0xFE, 0xFF, 0xFF, 0x7F, 1, 2};
    // The length word says 0x7FFF, but only 6 - 4 = 2 bytes follow the header, so the size is cut
    // to 2. Three bytes cannot even hold a header and give 0.
    BinaryEAObject binary(const_cast<unsigned char*>(lying), sizeof lying);
    EXPECT_EQ(binary.size, 2);
    BinaryEAObject tiny(const_cast<unsigned char*>(lying), 3);
    EXPECT_EQ(tiny.size, 0);
    TextEAObject shortText(const_cast<unsigned char*>(lying), 2);
    EXPECT_STREQ(shortText.text, "");
    const unsigned char foreignText[] = {0xFD, 0xFF, 2, 0, 'h', 'i'};  // no zero at the end
    TextEAObject text(const_cast<unsigned char*>(foreignText), sizeof foreignText);
    EXPECT_STREQ(text.text, "hi");
    // The object supplies the missing zero itself: 4 + 2 + 1 = 7, one more than it was given.
    EXPECT_EQ(text.GetDataLen(), 7);
}

TEST(EAObjects, OverlongTextIsCutToFitItsLengthWord) {
    std::string huge(70000, 'x');
    TextEAObject text(huge.c_str());
    // The whole value has to fit in 16 bits. Of 65535 bytes, four go to the header and one to the
    // closing zero, which leaves 65530 of the 70000 characters, and the length word must state
    // that smaller number.
    EXPECT_EQ(text.GetDataLen(), 0xFFFF);
    std::vector<unsigned char> out(text.GetDataLen());
    text.FillData(out.data());
    EXPECT_EQ(out[2] | (out[3] << 8), 0xFFFF - 5);
    EXPECT_EQ(out.back(), 0);
}

}  // namespace
