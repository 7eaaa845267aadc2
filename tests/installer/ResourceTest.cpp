// The installer's resources as compiled: the main window's template and
// picture, the manifest, the version block and the icon.
#include "ResFile.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {
// Win32's predefined resource type numbers. Type 3 holds single icon images, type 14 the group
// that names them by id.
const uint16_t kRtIcon = 3, kRtBitmap = 2, kRtDialog = 5, kRtVersion = 16, kRtGroupIcon = 14, kRtManifest = 24;
const uint16_t kLanguageChinese = 2052, kLanguageEnglish = 1033;

// Reads the file anew on each call. FindResource returns a reference into this vector, so each
// test has to keep the result in a local for as long as it uses the resource.
std::vector<Resource> Resources() { return ReadResFile(ReadFileBytes(OSTRAK_QIMBAL_RES)); }

// tolower is defined only for unsigned char values and EOF, so characters from 0x80 up become '?'
// and cannot match a plain class name.
std::string Lower(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += char(std::tolower(int(c < 0x80 ? c : '?')));
    return out;
}

struct ExpectedControl {
    uint32_t id;
    const char* className;  // empty: the predefined class of classAtom
    uint16_t classAtom;     // 0x80 button, 0x82 static
    const char* text;       // nullptr: the text is resource textId
    uint16_t textId;
    int16_t x, y, cx, cy;
    uint32_t style, exStyle;
};

// Rows are in template order, which the test reads straight through. The last two styles lack
// WS_VISIBLE (0x10000000), so the progress bar and the status text start hidden.
const ExpectedControl kControls[] = {
    {0xFFFFFFFF, "", 0x82, nullptr, 133, 0, 0, 222, 250, 0x5000020E, 0},
    {1000, "", 0x80, "安装汉化", 0, 126, 218, 42, 18, 0x50010000, 0},
    {1001, "", 0x80, "退出", 0, 174, 218, 42, 18, 0x50010000, 0},
    {1003, "msctls_progress32", 0, "", 0, 6, 206, 210, 6, 0x40000000, 0},
    {1004, "", 0x82, "汉化安装中... 请稍等...", 0, 6, 218, 78, 10, 0x40020000, 0x20},
};

// Reads the template front to back; each read moves the reader on, so none can be left out or
// swapped without shifting all that follow.
TEST(ResourceTest, MainDialogTemplateIsTheExtendedTemplateAsDesigned) {
    std::vector<Resource> resources = Resources();
    const Resource& dialog = FindResource(resources, kRtDialog, 102);
    EXPECT_EQ(dialog.language, kLanguageChinese);
    DataReader r(dialog.data);
    EXPECT_EQ(r.U16(), 1);       // template version
    EXPECT_EQ(r.U16(), 0xFFFF);  // extended template
    EXPECT_EQ(r.U32(), 0u);      // help id
    EXPECT_EQ(r.U32(), 0x40000u);
    EXPECT_EQ(r.U32(), 0x90C000C8u);
    // The loop below reads one item per row of kControls, five in all, so another count stops the
    // test here.
    ASSERT_EQ(r.U16(), 5);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 222);
    EXPECT_EQ(r.U16(), 251);
    EXPECT_EQ(r.U16(), 0);  // no menu
    EXPECT_EQ(r.U16(), 0);  // the dialog manager's own class
    EXPECT_EQ(r.String(), U16("Qimbal"));
    // The font fields are present only when the style has DS_SETFONT (0x40) set, as 0x90C000C8
    // does.
    EXPECT_EQ(r.U16(), 9);  // points
    EXPECT_EQ(r.U16(), 0);  // weight
    EXPECT_EQ(r.U8(), 0);   // not italic
    EXPECT_EQ(r.U8(), 1);   // DEFAULT_CHARSET
    EXPECT_EQ(r.String(), U16("MS Shell Dlg"));

    for (const ExpectedControl& expected : kControls) {
        SCOPED_TRACE(expected.id);
        // Items start on 4-byte boundaries counted from the template's start, which is offset 0 of
        // this reader; an item ending at 78 is followed by one at 80.
        r.AlignTo4();
        EXPECT_EQ(r.U32(), 0u);  // help id
        EXPECT_EQ(r.U32(), expected.exStyle);
        EXPECT_EQ(r.U32(), expected.style);
        EXPECT_EQ(int16_t(r.U16()), expected.x);
        EXPECT_EQ(int16_t(r.U16()), expected.y);
        EXPECT_EQ(int16_t(r.U16()), expected.cx);
        EXPECT_EQ(int16_t(r.U16()), expected.cy);
        EXPECT_EQ(r.U32(), expected.id);
        ResId cls = r.Id();
        if (*expected.className) {
            // Window class names are matched without regard to case; the
            // resource compiler stores custom class names in upper case.
            ASSERT_FALSE(cls.isNumber);
            EXPECT_EQ(Lower(cls.name), expected.className);
        } else {
            ASSERT_TRUE(cls.isNumber);
            EXPECT_EQ(cls.number, expected.classAtom);
        }
        ResId text = r.Id();
        if (expected.text) {
            ASSERT_FALSE(text.isNumber);
            EXPECT_TRUE(text.name == U16(expected.text));
        } else {
            ASSERT_TRUE(text.isNumber);
            EXPECT_EQ(text.number, expected.textId);
        }
        // A nonzero count would be followed by that many bytes, which the loop does not skip.
        EXPECT_EQ(r.U16(), 0);  // no creation data
    }
}

TEST(ResourceTest, BackgroundIsA390By440BottomUp24BitBitmap) {
    std::vector<Resource> resources = Resources();
    const Resource& bitmap = FindResource(resources, kRtBitmap, 133);
    EXPECT_EQ(bitmap.language, kLanguageChinese);
    // The 40-byte header plus 440 rows of 1172 bytes (390 * 3 = 1170, padded to a multiple of 4)
    // is 515720; the resource has two bytes more.
    EXPECT_EQ(bitmap.data.size(), 515722u);
    DataReader r(bitmap.data);
    EXPECT_EQ(r.U32(), 40u);
    EXPECT_EQ(int32_t(r.U32()), 390);
    EXPECT_EQ(int32_t(r.U32()), 440);  // positive: rows bottom-up
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U16(), 24);
    EXPECT_EQ(r.U32(), 0u);  // BI_RGB
    r.U32();                 // image size
    EXPECT_EQ(r.U32(), 2834u);
    EXPECT_EQ(r.U32(), 2834u);
    EXPECT_EQ(r.U32(), 0u);  // no colour table
}

TEST(ResourceTest, IconGroupHoldsTheEightImagesInOrder) {
    std::vector<Resource> resources = Resources();
    const Resource& group = FindResource(resources, kRtGroupIcon, 130);
    EXPECT_EQ(group.language, kLanguageChinese);
    DataReader r(group.data);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 1);
    ASSERT_EQ(r.U16(), 8);
    const struct { int size, bits; } expected[] = {{48, 8}, {32, 8}, {16, 8}, {256, 32},
                                                   {128, 32}, {48, 32}, {32, 32}, {16, 32}};
    for (const auto& e : expected) {
        SCOPED_TRACE(std::to_string(e.size) + "x" + std::to_string(e.bits));
        // Separate declarators run left to right, so width is read before height; as arguments of
        // one call the order would be unspecified.
        uint8_t width = r.U8(), height = r.U8();
        EXPECT_EQ(width, e.size % 256);  // 256 is written as 0
        EXPECT_EQ(height, e.size % 256);
        r.U8();  // colour count
        r.U8();
        EXPECT_EQ(r.U16(), 1);  // planes
        EXPECT_EQ(r.U16(), e.bits);
        uint32_t bytes = r.U32();
        uint16_t id = r.U16();
        // The entry points at its image by id; the image's real size must match the one the group
        // states.
        const Resource& image = FindResource(resources, kRtIcon, id);
        ASSERT_EQ(image.data.size(), bytes);
        if (e.size == 256) {
            const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            ASSERT_GE(image.data.size(), sizeof png);
            EXPECT_TRUE(std::equal(png, png + sizeof png, image.data.begin()));
        } else {
            DataReader bitmap(image.data);
            EXPECT_EQ(bitmap.U32(), 40u);
            EXPECT_EQ(int32_t(bitmap.U32()), e.size);
            // An icon's header counts both the colour rows and the mask rows, so a 48-pixel image
            // says 96.
            EXPECT_EQ(int32_t(bitmap.U32()), 2 * e.size);  // colour image and mask
            bitmap.U16();
            EXPECT_EQ(bitmap.U16(), e.bits);
        }
    }
}

TEST(ResourceTest, ManifestAsksForCommonControls6WithoutElevation) {
    std::vector<Resource> resources = Resources();
    const Resource& manifest = FindResource(resources, kRtManifest, 1);
    EXPECT_EQ(manifest.language, kLanguageEnglish);
    std::string text(manifest.data.begin(), manifest.data.end());
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // Searching for single parts leaves the manifest's layout and the order of its attributes
    // free.
    for (const char* part : {"manifestVersion=\"1.0\"", "name=\"Microsoft.Windows.Common-Controls\"",
                             "type=\"win32\"", "version=\"6.0.0.0\"", "processorArchitecture=\"x86\"",
                             "language=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"",
                             "level=\"asInvoker\"", "uiAccess=\"false\"", ">true</dpiAware>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(ResourceTest, PayloadIsTheArchiveByteForByteAsTypeDatId132) {
    std::vector<Resource> resources = Resources();
    // FindResource takes numeric types only, so the named type is searched for here, and
    // collecting all matches reveals a second one. The pointers stay valid while resources is
    // unchanged.
    std::vector<const Resource*> payloads;
    for (const Resource& r : resources)
        if (!r.type.isNumber && r.type.name == U16("DAT") && r.name.isNumber && r.name.number == 132)
            payloads.push_back(&r);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0]->language, kLanguageChinese);
    EXPECT_TRUE(payloads[0]->data == ReadFileBytes(OSTRAK_STAND_IN_PAYLOAD));
}

// One node of a version block: key, value and children.
struct VersionNode {
    std::u16string key;
    uint16_t type = 0;
    Bytes value;
    std::vector<VersionNode> children;

    // Looks at direct children only, case-sensitively, and returns the first match or null. The
    // pointer leads into children and lasts only as long as they do.
    const VersionNode* Child(const char* name) const {
        for (const VersionNode& c : children)
            if (c.key == U16(name)) return &c;
        return nullptr;
    }
    // Joins little-endian byte pairs up to the first NUL or the end; bytes 51 00 give 'Q'. An
    // empty value gives an empty string, and an odd last byte is ignored.
    std::u16string Text() const {
        std::u16string s;
        for (size_t i = 0; i + 1 < value.size(); i += 2) {
            char16_t c = char16_t(value[i] | value[i + 1] << 8);
            if (c == 0) break;
            s += c;
        }
        return s;
    }
};

// Reads one node and, through recursion, its children. length counts from the node's first byte
// and includes them, so start + length bounds the whole subtree.
VersionNode ReadVersionNode(DataReader& r) {
    size_t start = r.Offset();
    uint16_t length = r.U16(), valueLength = r.U16();
    VersionNode node;
    node.type = r.U16();
    node.key = r.String();
    r.AlignTo4();
    size_t valueBytes = node.type == 1 ? valueLength * 2u : valueLength;
    for (size_t i = 0; i < valueBytes && r.Offset() < start + length; ++i) node.value.push_back(r.U8());
    r.AlignTo4();
    while (r.Offset() < start + length) node.children.push_back(ReadVersionNode(r));
    // length leaves out the padding before the next sibling: a node at 92 of length 30 ends at
    // 122, and the next begins at 124.
    r.Seek((start + length + 3) & ~size_t(3));
    return node;
}

TEST(ResourceTest, VersionBlockNamesTheProgramInChinesePrc) {
    std::vector<Resource> resources = Resources();
    const Resource& version = FindResource(resources, kRtVersion, 1);
    EXPECT_EQ(version.language, kLanguageChinese);
    DataReader r(version.data);
    VersionNode root = ReadVersionNode(r);
    EXPECT_TRUE(root.key == U16("VS_VERSION_INFO"));
    // The fixed block is 13 values of 4 bytes; the first 11 are read below, leaving its date.
    ASSERT_EQ(root.value.size(), 52u);
    DataReader fixed(root.value);
    EXPECT_EQ(fixed.U32(), 0xFEEF04BDu);
    fixed.U32();                               // structure version
    EXPECT_EQ(fixed.U32(), 0x00010000u);       // file version 1.0
    EXPECT_EQ(fixed.U32(), 0x00000001u);       // .0.1
    EXPECT_EQ(fixed.U32(), 0x00010000u);       // product version
    EXPECT_EQ(fixed.U32(), 0x00000001u);
    EXPECT_EQ(fixed.U32(), 0x3Fu);
    EXPECT_EQ(fixed.U32(), 0u);
    EXPECT_EQ(fixed.U32(), 0x40004u);
    EXPECT_EQ(fixed.U32(), 1u);
    EXPECT_EQ(fixed.U32(), 0u);

    const VersionNode* strings = root.Child("StringFileInfo");
    ASSERT_NE(strings, nullptr);
    // The name joins language 0x0804 and code page 0x04B0 (Unicode), the same pair as the
    // Translation value checked at the end.
    const VersionNode* table = strings->Child("080404B0");
    ASSERT_NE(table, nullptr);
    const struct { const char* key; const char* value; } expected[] = {
        {"FileDescription", "Qimbal"},     {"FileVersion", "1.0.0.1"}, {"InternalName", "Qimbal.exe"},
        {"OriginalFilename", "Qimbal.exe"}, {"ProductName", "Qimbal组"}, {"ProductVersion", "1.0.0.1"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        const VersionNode* value = table->Child(e.key);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->Text() == U16(e.value));
    }
    for (const char* maker : {"CompanyName", "LegalCopyright"}) {
        const VersionNode* value = table->Child(maker);
        ASSERT_NE(value, nullptr) << maker;
        EXPECT_FALSE(value->Text().empty()) << maker;
    }
    // The loop above has already stopped the test if CompanyName is missing, so the pointer is not
    // null here.
    EXPECT_NE(table->Child("CompanyName")->Text().find(U16(OSTRAK_WEB_PAGE)), std::u16string::npos);

    const VersionNode* variables = root.Child("VarFileInfo");
    ASSERT_NE(variables, nullptr);
    const VersionNode* translation = variables->Child("Translation");
    ASSERT_NE(translation, nullptr);
    DataReader t(translation->value);
    EXPECT_EQ(t.U16(), 0x0804);
    EXPECT_EQ(t.U16(), 0x04B0);
}
}  // namespace
