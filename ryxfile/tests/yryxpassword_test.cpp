// The section password: the scramble and its inverse, passwords written and checked (including
// those whose scramble holds a 0 byte or the class separator), where a password may be written,
// the state of a protected section, and passwords stored by other writers.
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
class RyxPasswordTest : public TempFolderTest
{
};

std::string Scramble(std::string_view password)
{
    std::string out;
    YRyx::EncryptPasswordV1(password, out);
    return out;
}

std::string Unscramble(std::string_view scrambled)
{
    std::string out;
    YRyx::DecryptPasswordV1(scrambled, out);
    return out;
}

// A password whose scramble is the given bytes.
std::string PasswordScrambledAs(const std::string& scrambled)
{
    const std::string password = Unscramble(scrambled);
    EXPECT_EQ(password.find('\0'), std::string::npos); // passed as a C text
    return password;
}

TEST(RyxPasswordScramble, KnownValuesAndRoundTrips)
{
    EXPECT_EQ(Scramble(""), std::string(1, char(kRyxSeedByte)));
    EXPECT_EQ(Unscramble(Scramble("")), "");
    // 'a' ^ seed, then key[1] ^ 'b' ^ previous, key[2] ^ 'c' ^ previous.
    const unsigned char first = 'a' ^ kRyxSeedByte;
    const unsigned char second = (kRyxPasswordKeyText[1] ^ 'b' ^ first) & 0xFF;
    const unsigned char third = (kRyxPasswordKeyText[2] ^ 'c' ^ second) & 0xFF;
    EXPECT_EQ(Scramble("abc"), std::string({char(first), char(second), char(third)}));
    // Texts with the bytes that matter to records and to texts; the key text cycles past 5.
    const std::string cases[] = {"x",
                                 "secret",
                                 " padded both ends ",
                                 "quote\"brace{}colon::semi;comma,",
                                 "\xC1\x80\xFF high bytes",
                                 std::string(300, 'w') + "long line"};
    for (const std::string& password : cases)
    {
        const std::string scrambled = Scramble(password);
        EXPECT_EQ(scrambled.size(), password.size()) << password;
        EXPECT_EQ(Unscramble(scrambled), password) << password;
    }
}

// The passwords of the round trips: plain ones, the empty one, and ones whose scramble holds a 0
// byte, the class separator "::" or the stored form of one.
std::vector<std::string> Passwords()
{
    return {"secret",
            "",
            PasswordScrambledAs(std::string("ab\0cd", 5)),
            PasswordScrambledAs("ab::cd"),
            PasswordScrambledAs(std::string("x\0\x01y", 4)),
            std::string(200, 'p')};
}

TEST_F(RyxPasswordTest, ProtectedSectionsOpenWithTheirPasswordOnly)
{
    const std::vector<std::string> passwords = Passwords();
    ASSERT_NE(Scramble(passwords[2]).find('\0'), std::string::npos);
    for (const std::string& password : passwords)
    {
        const std::string path = Path("protected.ryx");
        const std::string other = "other " + password;
        {
            YRyx file;
            ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), true, false, nullptr));
            EXPECT_FALSE(file.IsPasswordProtected());
            EXPECT_TRUE(file.WritePassword(password.c_str()));
            EXPECT_TRUE(file.IsPasswordProtected());
            EXPECT_FALSE(file.WritePassword("again")); // once per section
            file.ProjectCloseSection();
            ASSERT_TRUE(file.ProjectCreateExtensionSection(false));
            EXPECT_FALSE(file.IsPasswordProtected()); // reset with the section
            EXPECT_TRUE(file.WritePassword(other.c_str()));
            ASSERT_TRUE(file.ProjectClose());
        }
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
        EXPECT_TRUE(file.IsPasswordProtected());
        const std::string wrong[] = {other, password + "x", password.empty() ? "x" : password.substr(1),
                                     password.empty() ? " " : ""};
        for (const std::string& guess : wrong)
            EXPECT_FALSE(file.CheckPassword(guess.c_str())) << "[" << password << "] [" << guess << "]";
        EXPECT_FALSE(file.CheckPassword(password.empty() ? "x" : nullptr));
        EXPECT_TRUE(file.IsPasswordProtected());
        EXPECT_TRUE(file.CheckPassword(password.c_str())) << password;
        EXPECT_FALSE(file.IsPasswordProtected());
        EXPECT_TRUE(file.CheckPassword("anything")); // no longer protected
        // Opened again, the section is protected again; the extension section has its own.
        file.ProjectCloseSection();
        ASSERT_TRUE(file.ProjectOpenMainSection());
        EXPECT_FALSE(file.CheckPassword(other.c_str()));
        EXPECT_TRUE(file.CheckPassword(password.c_str()));
        file.ProjectCloseSection();
        ASSERT_TRUE(file.ProjectOpenExtensionSection(0));
        EXPECT_FALSE(file.CheckPassword(password.c_str()));
        EXPECT_TRUE(file.CheckPassword(other.c_str()));
    }
}

// The raw bytes of the open section's "NodeId" value.
std::string StoredScramble(YRyx& file)
{
    if (!file.FieldReadBegin("NodeId", 0)) return "<none>";
    int length = 0;
    const char* bytes = file.FieldReadR(length);
    std::string value = bytes != nullptr ? std::string(bytes, size_t(length)) : "<null>";
    file.FieldReadEnd();
    return value;
}

// Once a check succeeds the scramble is wiped from the parsed section too; the section is still
// protected, by the same password, when it is opened again.
TEST_F(RyxPasswordTest, ACheckedPasswordIsWipedFromTheParsedSection)
{
    const std::string path = Path("wiped.ryx");
    {
        YRyx file;
        ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), true, false, nullptr));
        ASSERT_TRUE(file.WritePassword("secret"));
        file.ProjectCloseSection();
        ASSERT_TRUE(file.ProjectCreateExtensionSection(false));
        ASSERT_TRUE(file.WritePassword("other"));
        ASSERT_TRUE(file.ProjectClose());
    }
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(StoredScramble(file), Scramble("secret"));
    EXPECT_FALSE(file.CheckPassword("wrong"));
    EXPECT_EQ(StoredScramble(file), Scramble("secret")) << "kept while the section is protected";
    ASSERT_TRUE(file.CheckPassword("secret"));
    EXPECT_EQ(StoredScramble(file), std::string(6, '\0'));
    for (int again = 0; again < 2; ++again)
    {
        file.ProjectCloseSection();
        ASSERT_TRUE(file.ProjectOpenMainSection());
        EXPECT_TRUE(file.IsPasswordProtected());
        EXPECT_FALSE(file.CheckPassword("wrong"));
        EXPECT_TRUE(file.CheckPassword("secret"));
        EXPECT_EQ(StoredScramble(file), std::string(6, '\0'));
    }
    file.ProjectCloseSection();
    ASSERT_TRUE(file.ProjectOpenExtensionSection(0));
    ASSERT_TRUE(file.CheckPassword("other"));
    EXPECT_EQ(StoredScramble(file), std::string(5, '\0'));
}

// A password written anywhere but the section's top-level list would never be found by a reader:
// nothing is written and the section stays unprotected.
TEST_F(RyxPasswordTest, PasswordsOnlyAtTheTopOfASectionBeingWritten)
{
    const std::string path = Path("places.ryx");
    YRyx file;
    ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), true, false, nullptr));
    EXPECT_FALSE(file.WritePassword(nullptr));
    file.FieldWriteBegin("Objects");
    EXPECT_FALSE(file.WritePassword("pw")); // a field open
    file.FieldWriteBlockBegin();
    EXPECT_FALSE(file.WritePassword("pw")); // inside its block
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    EXPECT_FALSE(file.IsPasswordProtected());
    EXPECT_EQ(file.GetLastErrorID(), -1);
    ASSERT_TRUE(file.ProjectClose());
    EXPECT_EQ(Count(ReadBytes(path), "NodeId"), 0u);

    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_FALSE(file.IsPasswordProtected());
    EXPECT_FALSE(file.WritePassword("pw")); // a section being read
    file.ProjectClose();
    EXPECT_EQ(Count(ReadBytes(path), "NodeId"), 0u);

    ASSERT_TRUE(file.ProjectCreateDirect(Path("text.ryx").c_str(), false, false, nullptr));
    EXPECT_FALSE(file.WritePassword("pw")); // ASCII files carry none
    file.ProjectClose();
}

// Sections of other writers: "Param2a" when "NodeId" is absent, a scramble stored in the split
// form of a class name, and a password record that holds no text (no password opens it).
TEST_F(RyxPasswordTest, StoredPasswordsOfOtherWriters)
{
    const std::string separated = PasswordScrambledAs("ab::cd");
    struct Case
    {
        const char* what;
        std::function<void(RecordBuilder&)> records;
        const char* right; // null: none
    };
    const Case cases[] = {
        {"Param2a", [](RecordBuilder& r) { r.Begin("Param2a").S(Scramble("old")).End(); }, "old"},
        {"NodeId before Param2a",
         [](RecordBuilder& r)
         {
             r.Begin("Param2a").S(Scramble("old")).End();
             r.Begin("NodeId").S(Scramble("new")).End();
         },
         "new"},
        {"split at the separator", [](RecordBuilder& r) { r.Begin("NodeId").S("ab::cd").End(); },
         separated.c_str()},
        {"a number", [](RecordBuilder& r) { r.Begin("NodeId").I(5).End(); }, nullptr},
        {"no value", [](RecordBuilder& r) { r.Begin("NodeId").End(); }, nullptr},
    };
    for (const Case& c : cases)
    {
        WriteBytes(Path("other.ryx"), OldBinaryFile(c.records));
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(Path("other.ryx").c_str(), false, true, nullptr)) << c.what;
        EXPECT_TRUE(file.IsPasswordProtected()) << c.what;
        EXPECT_FALSE(file.CheckPassword("")) << c.what;
        EXPECT_FALSE(file.CheckPassword("wrong")) << c.what;
        if (c.right != nullptr)
        {
            EXPECT_TRUE(file.CheckPassword(c.right)) << c.what;
        }
        EXPECT_EQ(file.IsPasswordProtected(), c.right == nullptr) << c.what;
    }
}

} // namespace
