/*
 * Checks that resources built into the program or a plug-in can be found and read at run time, and
 * that the resource compiler turns down bad sources. A lookup goes by module number, type and id,
 * with 0 for the program itself. Bitmaps and string bundles are compared as raw bytes, single
 * strings are read through StringObj, and menus and dialogs are walked as trees through
 * ResourceItem, which works on the bytes GetResource hands out. The compiler tests run it as a
 * separate program and search its error output for the line and the reason.
 */
#include "corelib/resource.h"
#include "corelib/string_obj.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

#include "resources/ids.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using corelib::GetResource;
using corelib::ResourceItem;

std::string SourceFile(const char* name) {
    return std::string(KALTRIX_SOURCE_DIR) + "/corelib/tests/resources/" + name;
}

// Copies by size, not up to a NUL, so binary data and bundles with embedded zeros compare whole. A
// failed lookup gives a marker text instead of an empty string, which keeps it distinct from an
// empty resource.
std::string Resource(unsigned long module, unsigned short type, unsigned short id) {
    const void* data = nullptr;
    unsigned long size = 0;
    if (GetResource(module, type, id, &data, &size) != 0) return "<missing>";
    return std::string(static_cast<const char*>(data), size);
}

// Sixteen ids share a bundle: 0 to 15 are in bundle 1 and 16 opens bundle 2, so the cases sit on
// both sides of that edge. A gap in a bundle, a bundle that does not exist and a negative id must
// all give a null text.
TEST(StringTable, FirstStringOfBundleOneAndItsNeighbours) {
    struct Case {
        int id;
        const char* text;  // null: no such string
    } cases[] = {
        {IDS_FIRST, "First string of bundle one"},
        {1, "Second"},
        {15, "Last of bundle one"},
        {16, "First of bundle two"},
        {IDS_ESCAPES, "Say \"hi\"\tthenA\n"},
        {2, nullptr},  // the bundle is there, the string is not
        {17, nullptr},
        {1000, nullptr},  // no such bundle
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        StringObj text(c.id, 0);
        if (c.text)
            EXPECT_STREQ(text.text, c.text) << c.id;
        else
            EXPECT_EQ(text.text, nullptr) << c.id;
    }
    // The second argument is the module; an unknown one gives null text as well.
    EXPECT_EQ(StringObj(0, 9999).text, nullptr);
}

// The bundle starts with its code page, low byte first: 0xB5 + 0x01 * 256 = 437. Each string
// follows as a length byte that counts the closing NUL, so the 26 characters of the first string
// are stored as 27. An absent id takes a single zero byte, which keeps the position of every later
// id.
TEST(StringTable, BundleKeepsTheStringTableLayout) {
    std::string bundle = Resource(0, corelib::RT_STRING, 1);
    std::string expected = std::string("\xB5\x01", 2);  // code page 437
    expected += std::string(1, 27) + "First string of bundle one" + '\0';
    expected += std::string(1, 7) + "Second" + '\0';
    expected += std::string(13, '\0');  // ids 2 to 14 are absent
    expected += std::string(1, 19) + "Last of bundle one" + '\0';
    EXPECT_EQ(bundle, expected);
}

TEST(ModuleResources, BitmapsAreTheFilesAsGiven) {
    std::string bitmap = testsupport::ReadFile(SourceFile("lamp.bmp"));
    ASSERT_FALSE(bitmap.empty());
    EXPECT_EQ(Resource(0, corelib::RT_BITMAP, 501), bitmap);
    EXPECT_EQ(Resource(0, corelib::RT_POINTER, 1), bitmap);
    const void* data = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(GetResource(0, corelib::RT_BITMAP, 502, &data, &size), corelib::ERROR_RESOURCE_NOT_FOUND);
    // An unknown module has its own error, apart from a known module that lacks the resource.
    EXPECT_EQ(GetResource(4242, corelib::RT_BITMAP, 501, &data, &size), ERROR_INVALID_HANDLE);
}

TEST(ModuleResources, MenuTreeReadsBackInOrder) {
    const void* data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(GetResource(0, corelib::RT_MENU, IDM_POPUP, &data, &size), 0u);
    ResourceItem menu(data, size);
    ASSERT_TRUE(menu.Valid());
    EXPECT_STREQ(menu.Keyword(), "MENU");
    EXPECT_EQ(menu.ArgCount(), 0u);
    ASSERT_EQ(menu.ChildCount(), 4u);

    ResourceItem save = menu.Child(0);
    EXPECT_STREQ(save.Keyword(), "MENUITEM");
    EXPECT_STREQ(save.Text(0), "~Save Settings");
    EXPECT_TRUE(save.IsNumber(1));
    EXPECT_EQ(save.Number(1), IDM_SAVE);

    ResourceItem separator = menu.Child(1);
    EXPECT_STREQ(separator.Text(0), "SEPARATOR");
    EXPECT_FALSE(separator.IsNumber(0));

    ResourceItem setup = menu.Child(2);
    EXPECT_STREQ(setup.Keyword(), "SUBMENU");
    EXPECT_EQ(setup.Number(2), 0x11);  // numbers joined by | are or-ed
    ASSERT_EQ(setup.ChildCount(), 2u);
    EXPECT_STREQ(setup.Child(0).Text(0), "~Settings");
    EXPECT_STREQ(setup.Child(1).Text(2), "MIS_TEXT|4");  // a name the compiler does not know stays a word

    // The literal is split because A is a hex digit: written in one piece, the escape would be
    // read as \x08A.
    EXPECT_STREQ(menu.Child(3).Text(0),
                 "Exit \x08"
                 "ALT+X");
    // Reading past the end is allowed: a child comes back invalid, a text null and a number 0. A 0
    // from Number therefore does not prove that the argument exists.
    EXPECT_FALSE(menu.Child(4).Valid());
    EXPECT_EQ(menu.Child(0).Text(5), nullptr);
    EXPECT_EQ(menu.Child(0).Number(7), 0);
}

TEST(ModuleResources, DialogArgumentsSpanLines) {
    const void* data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(GetResource(0, corelib::RT_DIALOG, 3, &data, &size), 0u);
    ResourceItem dialog(data, size);
    ASSERT_EQ(dialog.ArgCount(), 6u);
    EXPECT_STREQ(dialog.Text(0), "Macro");
    EXPECT_EQ(dialog.Number(2), -5);
    EXPECT_EQ(dialog.Number(5), 100);
    ASSERT_EQ(dialog.ChildCount(), 1u);
    ResourceItem ok = dialog.Child(0);
    EXPECT_STREQ(ok.Keyword(), "CONTROL");
    EXPECT_EQ(ok.Number(1), DID_OK);
    EXPECT_STREQ(ok.Text(6), "Button");
    EXPECT_STREQ(ok.Text(7), "BS_PUSHBUTTON");
}

// Tries every length from 0 to size - 1, so a tree cut at any byte must be recognised as invalid
// from its root. The work is done on a copy because the test later changes bytes.
TEST(ModuleResources, DamagedTreeReadsAsNothing) {
    const void* data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(GetResource(0, corelib::RT_MENU, IDM_POPUP, &data, &size), 0u);
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + size);
    for (unsigned long cut = 0; cut < size; ++cut) {
        ResourceItem truncated(copy.data(), cut);
        EXPECT_FALSE(truncated.Valid()) << cut;
    }
    // A child whose size field lies reads as missing, not beyond the buffer.
    ResourceItem whole(copy.data(), size);
    ResourceItem first = whole.Child(0);
    ASSERT_TRUE(first.Valid());
    // Keyword points into the buffer, and the child's record starts 10 bytes before it. Changing
    // the record header's length therefore means changing this 10 too.
    auto offset =
        static_cast<const unsigned char*>(static_cast<const void*>(first.Keyword())) - copy.data() - 10;
    copy[static_cast<size_t>(offset)] = 0xFF;
    copy[static_cast<size_t>(offset) + 3] = 0x7F;
    ResourceItem lying(copy.data(), size);
    EXPECT_FALSE(lying.Child(0).Valid());
    // Child 3 is undamaged itself, but must not be reached past a sibling whose size is wrong.
    EXPECT_FALSE(lying.Child(3).Valid());
}

// The first query expects failure, so nothing may load the plug-in into this process earlier. Once
// loaded, its module name, its file name and its dlopen handle must all lead to the same module
// number.
TEST(ModuleResources, PluginIsFoundByNameAndByItsDlopenHandle) {
    unsigned long module = 0;
    EXPECT_EQ(corelib::QueryModuleHandle("corelib_resource_plugin", &module), corelib::ERROR_MOD_NOT_FOUND);

    void* plugin = dlopen(RESOURCE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    ASSERT_EQ(corelib::QueryModuleHandle("corelib_resource_plugin", &module), 0u);
    EXPECT_NE(module, 0u);
    unsigned long byFile = 0;
    std::string file = std::filesystem::path(RESOURCE_PLUGIN).filename().string();
    EXPECT_EQ(corelib::QueryModuleHandle(file.c_str(), &byFile), 0u);
    EXPECT_EQ(byFile, module);
    unsigned long byHandle = 0;
    EXPECT_EQ(corelib::ModuleFromDlHandle(plugin, &byHandle), 0u);
    EXPECT_EQ(byHandle, module);

    EXPECT_STREQ(StringObj(0, static_cast<int>(module)).text, "Plug-in string zero");
    EXPECT_EQ(Resource(module, corelib::RT_STRING, 1).substr(0, 2),
              std::string("\x52\x03", 2));  // code page 850
    // Here the dlopen handle itself serves as the module number. Id 32768 is one more than a
    // signed 16-bit value can hold, so it shows that ids are treated as unsigned.
    EXPECT_EQ(Resource(reinterpret_cast<unsigned long>(plugin), corelib::RT_BITMAP, 32768),
              testsupport::ReadFile(SourceFile("lamp.bmp")));
    // The program's own strings are not the plug-in's.
    EXPECT_STREQ(StringObj(0, 0).text, "First string of bundle one");
    EXPECT_EQ(Resource(module, corelib::RT_BITMAP, 501), "<missing>");

    ASSERT_EQ(dlclose(plugin), 0);
    EXPECT_EQ(corelib::QueryModuleHandle("corelib_resource_plugin", &module), corelib::ERROR_MOD_NOT_FOUND);
    // Uses byHandle, which still has the old number whatever the failed query did to module.
    EXPECT_EQ(StringObj(0, static_cast<int>(byHandle)).text, nullptr);
}

// The compiler rejects bad sources with the place and the reason.
class ResourceCompiler : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // Returns the compiler's exit code and puts its error output in messages. Each call overwrites
    // the same source file, so one test can compile many sources in turn.
    int Compile(const std::string& source, std::string& messages) {
        std::string rc = (dir / "bad.rc").string(), out = (dir / "out.cpp").string();
        testsupport::WriteFile(rc, source);
        testsupport::ProgramResult run = testsupport::RunProgram(
            {testsupport::Bin("kaltrix-rc"), "--module", "bad", rc, out}, {.captureError = true});
        messages = run.err;
        return run.ExitCode();
    }

    testsupport::TempDir scratch_{"rc", testsupport::BuildTreeTempParent()};
    // Must stay declared after scratch_, since members are initialised in declaration order and
    // this one reads its path.
    std::filesystem::path dir = scratch_.path();
};

TEST_F(ResourceCompiler, BadSourcesFailWithTheLine) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}\n", ":3: error: duplicate string 1"},
        {"STRINGTABLE {\n 1 \""
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\n}\n",
         ":2: error: string 1 is longer than 254 bytes"},
        {"\n\nBITMAP 1 \"missing.bmp\"\n", ":3: error: cannot read"},
        {"STRINGTABLE { 1 \"open\n}\n", ":1: error: line break inside a string"},
        {"FONT 1 \"x\"\n", ":1: error: unknown resource statement FONT"},
        {"MENU 70000 { }\n", ":1: error: resource id out of range"},
        {"MENU 1 { MENUITEM \"a\", 1 }\nMENU 1 { }\n", ":2: error: duplicate resource 1"},
        {"MENU 1 {\n MENUITEM \"a\",\n}\n", ":3: error: expected an argument"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_EQ(Compile(c.source, messages), 1) << c.source;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    // A source with no resources at all is valid, which also shows that the failures above come
    // from the sources and not from the way the compiler is run.
    std::string messages;
    EXPECT_EQ(Compile("// nothing\n", messages), 0) << messages;
}

}  // namespace
