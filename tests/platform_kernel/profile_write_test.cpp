// Writing control.ini: one value changes and every other byte stays; the
// file is replaced atomically, owner-only, and never left half written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "platform/kernel.h"
#include "profile_fixture.h"
#include "case_names.h"

namespace {

using ProfileWriteTest = ProfileTest;

// A control.ini as the original platform leaves it: CRLF lines, sections of
// other programs, comments, blank and odd lines.
const std::string kFixture =
    "[windows]\r\n"
    "ScreenSaveActive=1\r\n"
    "; a comment = with an equals sign\r\n"
    "\r\n"
    "[ScreenSaver.Ziks]\r\n"
    "  Number of ziks = 12  \r\n"
    "odd line without equals\r\n"
    "PWProtected=0\r\n"
    "\r\n"
    "[ScreenSaver]\r\n"
    "Password=kiC\r\n"
    "\r\n"
    "[Other]\r\n"
    "x=\xE9\xFF\r\n";

TEST_F(ProfileWriteTest, ReplacingAValueKeepsEveryOtherByte) {
    Put(kFixture);
    ASSERT_TRUE(WritePrivateProfileString("screensaver.ziks", "NUMBER OF ZIKS", "30", "control.ini"));
    std::string expected = kFixture;
    // The old line is 23 characters long with its two trailing blanks. The leading blanks, the
    // file's spelling of the key and the blanks around the equals sign stay, although the call
    // spelled the key in capitals; the blanks after the old value go with it.
    expected.replace(expected.find("  Number of ziks = 12  "), 23, "  Number of ziks = 30");
    EXPECT_EQ(Get(), expected);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Ziks", "Number of ziks", 8, "control.ini"), 30u);
    ExpectNoTempFiles();
}

TEST_F(ProfileWriteTest, NewKeyGoesAtTheEndOfItsSectionInTheFilesStyle) {
    Put(kFixture);
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Extra", "1", "control.ini"));
    std::string expected = kFixture;
    // The 14 characters are "Password=kiC" and its CRLF, so the new line comes before the blank
    // line that closes the section, and ends in CRLF like the others.
    expected.insert(expected.find("Password=kiC\r\n") + 14, "Extra=1\r\n");
    EXPECT_EQ(Get(), expected);
}

TEST_F(ProfileWriteTest, NewSectionGoesAtTheEndOfTheFile) {
    Put(kFixture);
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", "control.ini"));
    // A blank line sets the new section off from the text before it.
    EXPECT_EQ(Get(), kFixture + "\r\n[New]\r\nk=v\r\n");
}

struct EditCase {
    const char* name;
    std::string before;
    const char* section;
    // Null deletes the whole section.
    const char* key;
    // Null deletes the key; an empty text keeps the key with an empty value.
    const char* value;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ProfileEditTest : public ProfileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ProfileEditTest, ChangesOnlyWhatItMust) {
    const EditCase& c = GetParam();
    Put(c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
    EXPECT_EQ(Get(), c.after);
    ExpectNoTempFiles();
}

// The expected texts fix these rules. Line breaks follow the file, and a file whose last line has
// no break still has none afterwards. A new key goes after the last filled line of its section,
// before the blank lines. Setting a value changes only the first duplicate, the one that reads
// return, but deleting removes all of them, since otherwise K=2 would become the value once k=1 is
// gone. A deleted section takes its blank lines along. A file with only a byte order mark counts
// as empty, so its first section gets no blank line before it.
INSTANTIATE_TEST_SUITE_P(
    Edits, ProfileEditTest,
    ::testing::Values(
        EditCase{"no_final_break_kept", "[S]\nk=1", "S", "j", "2", "[S]\nk=1\nj=2"},
        EditCase{"no_final_break_new_section", "[A]\na=1", "S", "k", "v", "[A]\na=1\n\n[S]\nk=v"},
        EditCase{"cr_only_style", "[S]\rk=1\r", "S", "j", "2", "[S]\rk=1\rj=2\r"},
        EditCase{"key_after_last_filled_line", "[S]\nk=1\n\n\n[T]\n", "S", "j", "2", "[S]\nk=1\nj=2\n\n\n[T]\n"},
        EditCase{"empty_section", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        EditCase{"empty_value", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
        EditCase{"first_duplicate_replaced", "[S]\nk=1\nk=2\n", "S", "K", "3", "[S]\nk=3\nk=2\n"},
        EditCase{"delete_key_and_its_duplicates", "[S]\nk=1\n;c\nK=2\nj=3\n[T]\nk=4\n", "S", "k", nullptr,
                 "[S]\n;c\nj=3\n[T]\nk=4\n"},
        EditCase{"delete_missing_key", "[S]\nj=1\n", "S", "k", nullptr, "[S]\nj=1\n"},
        EditCase{"delete_section", "[A]\na=1\n[S]\nk=1\n\n[T]\nt=1\n", "s", nullptr, nullptr,
                 "[A]\na=1\n[T]\nt=1\n"},
        EditCase{"delete_last_section_keeps_no_final_break", "[A]\na=1\n[S]\nk=1", "S", nullptr, nullptr,
                 "[A]\na=1"},
        EditCase{"byte_order_mark_kept", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "2",
                 "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
        EditCase{"byte_order_mark_kept_before_a_new_section", "\xEF\xBB\xBF", "S", "k", "v",
                 "\xEF\xBB\xBF[S]\nk=v\n"},
        EditCase{"byte_order_mark_kept_when_the_first_section_goes", "\xEF\xBB\xBF[S]\nk=1\n[T]\nt=1\n", "S",
                 nullptr, nullptr, "\xEF\xBB\xBF[T]\nt=1\n"}),
    CaseName());

TEST_F(ProfileWriteTest, NewFileAndDirectoryAreOwnerOnly) {
    // SetUp has not made the configuration directory, so the write has to create three levels of
    // directories before the file.
    headless::SetConfigDir(dir + "/deeper/still");
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "kiC", "control.ini"));
    std::string created = dir + "/deeper/still";
    EXPECT_EQ(ModeOf(created), 0700u);
    EXPECT_EQ(ModeOf(created + "/control.ini"), 0600u);
    std::ifstream in(created + "/control.ini", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A new file has no style to follow and gets plain LF line breaks, with no blank line before
    // its first section.
    EXPECT_EQ(content, "[ScreenSaver]\nPassword=kiC\n");
}

TEST_F(ProfileWriteTest, ExistingPermissionsAreKept) {
    Put("[S]\nk=1\n");
    // Sets a mode that differs from the 0600 of a new file and does not depend on the umask. As a
    // write replaces the file by a new one, the old mode has to be carried over.
    ASSERT_EQ(chmod(PathOf("control.ini").c_str(), 0644), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(ModeOf(PathOf("control.ini")), 0644u);
}

// Deleting what is not there counts as done, so both calls succeed, but they must not leave an
// empty file behind.
TEST_F(ProfileWriteTest, DeletingFromAMissingFileCreatesNothing) {
    EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, "control.ini"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("control.ini")));
}

// Each of these texts would read back as something else. A line break would start a new line,
// "k=x" would be split into key k and value "x=v", "[k]" would look like a header and ";k" like a
// comment, a blank key would be trimmed to nothing, and "S]x" would end the header early.
TEST_F(ProfileWriteTest, TextsThatWouldBreakTheLayoutAreRefused) {
    Put(kFixture);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "two\nlines", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "cr\r", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k=x", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "[k]", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", ";k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", " ", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S]x", "k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("", "k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "control.ini"));
    EXPECT_EQ(Get(), kFixture);
}

TEST_F(ProfileWriteTest, FaultLeavesTheFileUntouched) {
    Put(kFixture);
    headless::FailOperation(headless::Operation::ProfileWrite);
    EXPECT_FALSE(WritePrivateProfileString("ScreenSaver", "Password", "new", "control.ini"));
    EXPECT_EQ(Get(), kFixture);
    ExpectNoTempFiles();
    // The injected failure holds for one write only, so the next one succeeds without clearing it.
    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "new", "control.ini"));
}

// Runs a write in a child process, so that limits set for it stay there.
bool WriteInChild(void (*prepare)(), const char* value) {
    pid_t child = fork();
    if (child == 0) {
        prepare();
        // _exit ends the child at once: it neither returns into GoogleTest nor runs the fixture's
        // TearDown, which would delete the directory the parent still uses.
        _exit(WritePrivateProfileString("S", "k", value, "control.ini") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and counts as a failed write.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileWriteTest, FailureWhileWritingLeavesOldFileAndNoTempFile) {
    Put(kFixture);
    // the new file cannot grow past 64 bytes: its write fails half way
    auto limitFileSize = [] {
        // The default action of SIGXFSZ ends the process. With the signal ignored the write call
        // returns an error, and the code that handles it gets to run.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    // The lambda captures nothing, so it converts to the plain function pointer that WriteInChild
    // takes.
    EXPECT_FALSE(WriteInChild(limitFileSize, "v"));
    EXPECT_EQ(Get(), kFixture);
    ExpectNoTempFiles();
}

// A writer killed before its rename leaves its temporary file; the next one
// removes such files, and nothing that only looks like one.
TEST_F(ProfileWriteTest, LeftoversOfAKilledWriterAreRemovedByTheNext) {
    Put(kFixture);
    // These have the form of a temporary file: a dot, the profile's name, another dot and six
    // letters or digits.
    for (const char* leftover : {".control.ini.a1B2c3", ".control.ini.ZZZZZZ"}) Put("half", leftover);
    // Each name breaks that form in one way: five characters at the end, seven characters, another
    // profile's name, no leading dot, and a character that is neither letter nor digit.
    const std::vector<std::string> kept = {".control.ini.short", ".control.ini.a1B2c3d", ".other.ini.a1B2c3",
                                           "control.ini.a1B2c3", ".control.ini.a1-2c3"};
    for (const std::string& name : kept) Put("keep", name);
    // The directory and the symbolic link have fitting names but are no regular files, so both
    // must stay, and so must the link's target.
    std::filesystem::create_directory(PathOf(".control.ini.D1r2e3"));
    Put("outside", "../target");
    std::filesystem::create_symlink(root + "/target", PathOf(".control.ini.L1n2k3"));
    // Giving a file to another user takes root's rights, so only then can the test check that a
    // fitting file of another owner stays.
    if (geteuid() == 0) {
        Put("theirs", ".control.ini.O1t2h3");
        ASSERT_EQ(chown(PathOf(".control.ini.O1t2h3").c_str(), 65534, 65534), 0);
    }

    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "new", "control.ini"));
    std::set<std::string> entries = Entries();
    EXPECT_FALSE(entries.contains(".control.ini.a1B2c3"));
    EXPECT_FALSE(entries.contains(".control.ini.ZZZZZZ"));
    for (const std::string& name : kept) EXPECT_TRUE(entries.contains(name)) << name;
    EXPECT_TRUE(entries.contains(".control.ini.D1r2e3"));
    EXPECT_TRUE(entries.contains(".control.ini.L1n2k3"));
    EXPECT_EQ(Get("../target"), "outside");
    if (geteuid() == 0) {
        EXPECT_TRUE(entries.contains(".control.ini.O1t2h3"));
    }
}

TEST_F(ProfileWriteTest, ReadOnlyDirectoryFailsCleanly) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    Put(kFixture);
    WritePrivateProfileString("S", "k", "1", "control.ini");
    std::string before = Get();
    ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(Get(), before);
    ExpectNoTempFiles();
}

// Only the first mebibyte is read, so a file written anew from what was read would lose its tail.
// The write has to fail instead, although the key itself lies at the very start.
TEST_F(ProfileWriteTest, OversizedFileIsNeverRewritten) {
    std::string big = "[S]\nk=1\n" + std::string(1024 * 1024 + 10, ';') + "\n";
    Put(big);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(Get(), big);
    ExpectNoTempFiles();
}

// Dotfile managers link control.ini to a file of theirs: a write replaces
// that file, in its own folder, and the link stays.
TEST_F(ProfileWriteTest, ALinkedFileIsWrittenThroughTheLink) {
    struct Case {
        const char* name;
        std::string linkTarget;  // from the settings folder
        std::string realFile;    // the file the chain ends at, under root
    };
    const Case cases[] = {
        {"absolute", "ROOT/dotfiles/scurrimps/control.ini", "dotfiles/scurrimps/control.ini"},
        {"relative", "../dotfiles/scurrimps/control.ini", "dotfiles/scurrimps/control.ini"},
        {"another name", "../dotfiles/scurrimps.ini", "dotfiles/scurrimps.ini"},
        {"a chain of links", "../dotfiles/hop.ini", "dotfiles/scurrimps/control.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/dotfiles");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(root + "/dotfiles/scurrimps");
        std::filesystem::create_directories(dir);
        const std::string real = root + "/" + c.realFile;
        { std::ofstream(real, std::ios::binary) << kFixture; }
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        std::filesystem::create_symlink("scurrimps/control.ini", root + "/dotfiles/hop.ini");
        std::string target = c.linkTarget;
        if (target.starts_with("ROOT")) target = root + target.substr(4);
        std::filesystem::create_symlink(target, PathOf("control.ini"));

        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "new", "control.ini"));
        EXPECT_TRUE(std::filesystem::is_symlink(PathOf("control.ini")));
        EXPECT_EQ(std::filesystem::read_symlink(PathOf("control.ini")).string(), target);
        std::string expected = kFixture;
        expected.replace(expected.find("Password=kiC"), 12, "Password=new");
        EXPECT_EQ(Get(), expected) << "read through the link";
        std::ifstream in(real, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
        EXPECT_EQ(ModeOf(real), 0640u) << "the target's permissions are kept";
        ExpectNoTempFiles();
        for (const auto& entry : std::filesystem::directory_iterator(root + "/dotfiles/scurrimps"))
            EXPECT_EQ(entry.path().filename(), "control.ini") << "left behind beside the target";
    }
}

// A link that leads nowhere, or into a folder that cannot be written, is not
// written; the link, its target and the settings folder stay as they were.
TEST_F(ProfileWriteTest, ALinkThatLeadsNowhereFailsAndLosesNothing) {
    std::filesystem::create_directories(dir);
    for (const char* target : {"../nowhere/control.ini", "missing.ini", "control.ini"}) {  // the last: a loop
        std::filesystem::remove(PathOf("control.ini"));
        std::filesystem::create_symlink(target, PathOf("control.ini"));
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "control.ini")) << target;
        EXPECT_EQ(std::filesystem::read_symlink(PathOf("control.ini")), target);
        EXPECT_FALSE(std::filesystem::exists(root + "/nowhere"));
        EXPECT_FALSE(std::filesystem::exists(PathOf("missing.ini")));
        ExpectNoTempFiles();
    }
}

TEST_F(ProfileWriteTest, ALinkIntoAFolderThatCannotBeWrittenFailsAndLosesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(root + "/readonly");
    { std::ofstream(root + "/readonly/control.ini", std::ios::binary) << kFixture; }
    ASSERT_EQ(chmod((root + "/readonly").c_str(), 0500), 0);
    std::filesystem::create_symlink("../readonly/control.ini", PathOf("control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("ScreenSaver", "Password", "new", "control.ini"));
    chmod((root + "/readonly").c_str(), 0700);
    EXPECT_EQ(Get(), kFixture);
    ExpectOnly(root + "/readonly", "control.ini");
    ExpectNoTempFiles();
}

// Earlier versions left an empty control.ini.lock beside the file.
TEST_F(ProfileWriteTest, TheLockFileOfEarlierVersionsIsRemoved) {
    Put(kFixture);
    Put("", "control.ini.lock");
    Put("not ours to remove", "other.ini.lock");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", "control.ini"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"control.ini", "other.ini.lock"}));
}

TEST_F(ProfileWriteTest, WrittenValuesReadBack) {
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Ziks", "Number of ziks", "0", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Ziks", "PWProtected", "1", "control.ini"));
    // Brackets and equals signs are allowed in a value, because the first equals sign of the line
    // already ends the key.
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "=[x]", "control.ini"));
    // The default 8 differs from the stored 0, so the 0 must come from the file.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Ziks", "Number of ziks", 8, "control.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Ziks", "PWProtected", 0, "control.ini"), 1u);
    char buffer[21];
    GetPrivateProfileString("ScreenSaver", "Password", "", buffer, sizeof buffer, "control.ini");
    EXPECT_STREQ(buffer, "=[x]");
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", nullptr, "control.ini"));
    GetPrivateProfileString("ScreenSaver", "Password", "gone", buffer, sizeof buffer, "control.ini");
    EXPECT_STREQ(buffer, "gone");
}

// Each round adds a key of its own, so any update lost to the other writer
// shows up as a missing key: two writers of the same folder, and one that
// writes through a link beside one that writes the link's target directly.
TEST_F(ProfileWriteTest, ConcurrentWritersLoseNoKey) {
    for (bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "through a link" : "the same folder");
        std::filesystem::remove_all(dir);
        const std::string targetDir = root + "/dotfiles";
        std::filesystem::remove_all(targetDir);
        if (throughALink) {
            std::filesystem::create_directories(targetDir);
            { std::ofstream(targetDir + "/control.ini", std::ios::binary) << kFixture; }
            std::filesystem::create_directories(dir);
            std::filesystem::create_symlink(targetDir + "/control.ini", PathOf("control.ini"));
        } else {
            Put(kFixture);
        }
        constexpr int kRounds = 150;
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            if (writers[w] == 0) {
                if (throughALink && w == 1) headless::SetConfigDir(targetDir);
                bool ok = true;
                for (int round = 0; round < kRounds; ++round) {
                    std::string key = "writer" + std::to_string(w) + "." + std::to_string(round);
                    ok = WritePrivateProfileString("Race", key.c_str(), "1", "control.ini") && ok;
                }
                _exit(ok ? 0 : 1);
            }
        }
        for (pid_t writer : writers) {
            int status = 0;
            waitpid(writer, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        int missing = 0;
        for (int w = 0; w < 2; ++w)
            for (int round = 0; round < kRounds; ++round) {
                std::string key = "writer" + std::to_string(w) + "." + std::to_string(round);
                if (GetPrivateProfileInt("Race", key.c_str(), 0, "control.ini") != 1) ++missing;
            }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(Get().substr(0, kFixture.size()), kFixture);
        ExpectNoTempFiles();
        if (throughALink) {
            EXPECT_TRUE(std::filesystem::is_symlink(PathOf("control.ini")));
            ExpectOnly(targetDir, "control.ini");
        }
    }
}

}  // namespace
