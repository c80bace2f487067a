/*
 * Checks how KeptAuthority copies the X authority file once and serves that copy afterwards. The
 * fixture gives each test a temporary file of known bytes, and Variable steers the environment for
 * as long as it lives. The tests then call Keep and look at the result through the descriptor, the
 * copy's path or OpenDisplay. The variables are set before the object is made, as the file to copy
 * is found through them.
 */
#include "holder/kept_authority.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// Sets a variable for one test and puts it back as it was.
class Variable {
public:
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned. A null value unsets the variable. Only the pointer to the name is kept, so the
    // name must outlive the object.
    Variable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) before_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Variable() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

std::string ContentsAt(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class KeptAuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kept-authority-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        // The length is given because the text holds a zero byte: 6 + 1 + 11 = 18. Without it the
        // string would end after "cookie".
        std::ofstream(path_, std::ios::binary) << std::string("cookie\0of the lock", 18);
    }
    void TearDown() override { unlink(path_.c_str()); }
    std::string path_;
};

TEST_F(KeptAuthorityTest, TheCopyStaysAsTheFileWasWhenKept) {
    Variable authority(kAuthorityVariable, path_.c_str());
    KeptAuthority kept;
    kept.Keep();
    ASSERT_GE(kept.Descriptor(), 0);
    // Opening with trunc empties the same file in place, so a copy that still shared it would show
    // up empty.
    std::ofstream(path_, std::ios::trunc) << "";
    EXPECT_EQ(ContentsAt(kept.CopyPath()), std::string("cookie\0of the lock", 18));
    // a second Keep does not take the emptied file
    kept.Keep();
    EXPECT_EQ(ContentsAt(kept.CopyPath()), std::string("cookie\0of the lock", 18));
}

TEST_F(KeptAuthorityTest, HomeFileWithoutTheVariable) {
    const std::string home = path_ + ".home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    std::ofstream(home + "/.Xauthority", std::ios::binary) << "home cookie";
    {
        // The inner block puts HOME back before the directory it names is removed.
        Variable authority(kAuthorityVariable, nullptr);
        Variable homeVariable("HOME", home.c_str());
        KeptAuthority kept;
        kept.Keep();
        EXPECT_EQ(ContentsAt(kept.CopyPath()), "home cookie");
    }
    unlink((home + "/.Xauthority").c_str());
    rmdir(home.c_str());
}

TEST_F(KeptAuthorityTest, NoFileNoCopy) {
    Variable authority(kAuthorityVariable, (path_ + ".missing").c_str());
    KeptAuthority kept;
    kept.Keep();
    EXPECT_EQ(kept.Descriptor(), -1);
}

// The variable points at the copy for the opening alone, whether it was set
// before or not; a display that is not there is simply not opened.
TEST_F(KeptAuthorityTest, OpeningLeavesTheVariableAsItWas) {
    Variable display("DISPLAY", ":65533");
    for (const char* before : {path_.c_str(), static_cast<const char*>(nullptr)}) {
        Variable authority(kAuthorityVariable, path_.c_str());
        KeptAuthority kept;
        kept.Keep();
        // Objects go in reverse order, so this one restores the path and the outer one then
        // restores the value from before the test.
        Variable set(kAuthorityVariable, before);
        EXPECT_EQ(kept.OpenDisplay(), nullptr);
        const char* after = std::getenv(kAuthorityVariable);
        if (before == nullptr) {
            EXPECT_EQ(after, nullptr);
        } else {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(std::string(after), before);
        }
    }
}

}  // namespace
