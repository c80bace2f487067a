// The help files' text form, and the topic that the program carries for its
// password dialog.
#include <string>

#include <gtest/gtest.h>

#include "platform/core/help/help_internal.h"
#include "platform/headless/headless.h"
#include "platform/module.h"

namespace {

using platform::HelpTopic;
using platform::ReadHelpTopic;

// Parses help text with ReadHelpTopic and checks the title and paragraphs that come back for a
// context number. The small file below mixes both line endings, comment lines, a wrapped paragraph
// and list items, so two topics cover the format's rules. The last test applies the same reader to
// the control.hlp carried in the program module and looks for phrases the password topic has to
// contain.
constexpr const char* kFile =
    "; a comment line\r\n"
    "#10 First topic\r\n"
    "One paragraph\r\n"
    "  over two lines.\r\n"
    "\r\n"
    "- an item\r\n"
    "that goes on\r\n"
    "- and a second item\r\n"
    "; left out\r\n"
    "#20   Second topic  \n"
    "Its only paragraph.\n";

TEST(HelpFileTest, ATopicIsItsTitleAndParagraphsUpToTheNextTopic) {
    std::optional<HelpTopic> topic = ReadHelpTopic(kFile, 10);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->context, 10u);
    EXPECT_EQ(topic->title, "First topic");
    ASSERT_EQ(topic->paragraphs.size(), 3u);
    // Wrapped lines are joined with one blank, and the second line's indent is dropped.
    EXPECT_EQ(topic->paragraphs[0].text, "One paragraph over two lines.");
    EXPECT_FALSE(topic->paragraphs[0].listItem);
    // An item runs on over lines without a dash; the next dash starts a new item with no empty
    // line between.
    EXPECT_EQ(topic->paragraphs[1].text, "an item that goes on");
    EXPECT_TRUE(topic->paragraphs[1].listItem);
    EXPECT_EQ(topic->paragraphs[2].text, "and a second item");
    EXPECT_TRUE(topic->paragraphs[2].listItem);

    topic = ReadHelpTopic(kFile, 20);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title, "Second topic");
    ASSERT_EQ(topic->paragraphs.size(), 1u);
    EXPECT_EQ(topic->paragraphs[0].text, "Its only paragraph.");
}

TEST(HelpFileTest, AContextWithoutTopicReadsAsNone) {
    // 1 and 11 resemble the existing 10, so a match on part of the number would be caught.
    for (DWORD context : {0u, 1u, 11u, 9000u}) EXPECT_FALSE(ReadHelpTopic(kFile, context)) << context;
    EXPECT_FALSE(ReadHelpTopic("", 10));
    // A heading whose number cannot be read must not pass for topic 0.
    EXPECT_FALSE(ReadHelpTopic("#x not a number\ntext\n", 0));
}

// The program's own topic for its password dialog says what a user needs to
// know about the screen-saver password.
TEST(HelpFileTest, ThePasswordTopicTellsHowThePasswordIsKept) {
    const ModuleDefinition& module = ProgramModule();
    const HelpFileResource* file = nullptr;
    for (std::size_t i = 0; i < module.helpFileCount; ++i)
        if (std::string(module.helpFiles[i].name) == "control.hlp") file = &module.helpFiles[i];
    // The pointer stays null when no file has the name, and it is dereferenced right after this.
    ASSERT_NE(file, nullptr);
    std::optional<HelpTopic> topic = ReadHelpTopic(std::string_view(file->text, file->size), 9000);
    ASSERT_TRUE(topic);
    std::string text = topic->title;
    // The reader has already joined wrapped lines, so a phrase is found even where the file breaks
    // it. The line feed keeps a match from spanning two paragraphs.
    for (const platform::HelpParagraph& paragraph : topic->paragraphs) text += "\n" + paragraph.text;
    for (const char* needed : {"To set a password", "To change the password", "To clear the password",
                               "without regard to case", "control.ini", "obfuscated, not encrypted"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
}

}  // namespace
