/*
 * Checks engine::FileUtils against real files in a temporary folder: name lookup, reading,
 * writing, listing, renaming, removing, the writable path and file stamps. FileUtils is one shared
 * instance, so the fixture saves its search paths and resource root, points it at the temporary
 * folder with no search paths, and puts the saved values back afterwards. Tests build their files
 * with write(), which itself goes through FileUtils, then compare results with full paths made
 * from root_. The last tests cover remembered lookups, where the order of changes and lookups
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "support/TempFolder.h"

using engine::FileUtils;

namespace {

// Expected paths are built as root_ + name with no separator, so root_ has to end in a slash.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu_ = FileUtils::getInstance();
        // The current settings are read before they are replaced below; after the setters run they
        // could no longer be recovered for later tests.
        savedPaths_ = fu_->getSearchPaths();
        savedRoot_ = fu_->getDefaultResourceRootPath();
        root_ = tmp_.path();
        fu_->setDefaultResourceRootPath(root_);
        fu_->setSearchPaths({});
    }
    void TearDown() override {
        fu_->setSearchPaths(savedPaths_);
        fu_->setDefaultResourceRootPath(savedRoot_);
        fu_->setWritablePath("");
    }
    // Creates the parent folder first, because writing does not make missing folders:
    // "d/sub/x.txt" needs root_ + "d/sub". For a name without a slash, the last slash is the one
    // ending root_, so the folder is the root itself. A failed ASSERT here leaves only this
    // helper; the calling test goes on.
    void write(const std::string& relative, const std::string& text) {
        std::string full = root_ + relative;
        fu_->createDirectory(full.substr(0, full.rfind('/')));
        ASSERT_TRUE(fu_->writeStringToFile(text, full)) << full;
    }

    FileUtils* fu_ = nullptr;
    testsupport::TempFolder tmp_;
    std::string root_;
    std::vector<std::string> savedPaths_;
    std::string savedRoot_;
};

TEST_F(FileUtilsTest, ResolvesThroughSearchPathsInOrderThenTheRoot) {
    // A folder outside root_, so abs.txt can be reached by its bare name only through the absolute
    // search path.
    testsupport::TempFolder elsewhere;
    write("hdpi/logo.png", "hdpi");
    write("common/logo.png", "common");
    write("common/only.txt", "only");
    write("top.txt", "top");
    fu_->writeStringToFile("abs", elsewhere.path() + "abs.txt");
    // One relative path has a trailing slash and one does not; both must join to the file name
    // with exactly one slash.
    fu_->setSearchPaths({"hdpi", "common/", elsewhere.path()});

    struct Case {
        std::string name, expected;
    };
    // logo.png exists in two search paths, which makes the order visible. A relative name that is
    // not found gives an empty string, whereas an absolute name comes back even with nothing
    // there, so a non-empty result is no proof of existence.
    const std::vector<Case> cases = {
        {"logo.png", root_ + "hdpi/logo.png"},     // first search path wins
        {"only.txt", root_ + "common/only.txt"},   // later search path
        {"abs.txt", elsewhere.path() + "abs.txt"}, // absolute search path
        {"top.txt", root_ + "top.txt"},            // the root itself
        {"common", root_ + "common"},              // folders resolve too
        {"missing.txt", ""},
        {"", ""},
        {"/not/there.txt", "/not/there.txt"}, // absolute names as they are
    };
    for (const auto& c : cases) EXPECT_EQ(fu_->fullPathForFilename(c.name), c.expected) << c.name;

    EXPECT_EQ(fu_->getStringFromFile("logo.png"), "hdpi");
    EXPECT_EQ(fu_->getFileSize("only.txt"), 4);
    // Minus one tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(fu_->getFileSize("missing.txt"), -1);
    EXPECT_TRUE(fu_->isFileExist("top.txt"));
    // Lookup resolves folders as well as files, so these two checks have to tell the kinds apart
    // themselves.
    EXPECT_FALSE(fu_->isFileExist("common"));
    EXPECT_TRUE(fu_->isDirectoryExist("common"));
    EXPECT_FALSE(fu_->isDirectoryExist("top.txt"));
    // A missing file reads as empty text, so the text alone cannot show whether the file exists.
    EXPECT_EQ(fu_->getStringFromFile("missing.txt"), "");
}

TEST_F(FileUtilsTest, AddSearchPathAppendsOrPrependsOnce) {
    fu_->setSearchPaths({"a"});
    fu_->addSearchPath("b");
    fu_->addSearchPath("c", true);
    // The list goes from a to a, b, then c, a, b. Adding a again changes nothing: it is neither
    // duplicated nor moved to the end.
    fu_->addSearchPath("a");
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(FileUtilsTest, BytesSurviveWriteAndReadIncludingNul) {
    // The zero bytes would cut the data short if it passed through a C string, and the newline
    // would show any text-mode translation.
    const std::vector<std::uint8_t> bytes = {0, 1, 0xff, '\n', 0, 'x'};
    ASSERT_TRUE(fu_->writeDataToFile(bytes, root_ + "b.bin"));
    EXPECT_EQ(fu_->getDataFromFile("b.bin"), bytes);
    EXPECT_EQ(fu_->getFileSize(root_ + "b.bin"), 6);
    EXPECT_TRUE(fu_->getDataFromFile("nothing.bin").empty());
}

TEST_F(FileUtilsTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
    write("f.txt", "a much longer first text");
    // The second text has 5 bytes against 24, so overwriting in place without truncating would
    // leave 19 old bytes behind.
    write("f.txt", "short");
    EXPECT_EQ(fu_->getStringFromFile(root_ + "f.txt"), "short");
    // The listing holds exactly the one target, so any helper file used while writing has to be
    // gone by now.
    EXPECT_EQ(fu_->listFiles(root_), std::vector<std::string>{root_ + "f.txt"});
    EXPECT_FALSE(fu_->writeStringToFile("x", root_ + "no/such/folder/f.txt"));
    // A path ending in a slash names no file, so the write is refused.
    EXPECT_FALSE(fu_->writeStringToFile("x", root_ + "sub/"));
}

TEST_F(FileUtilsTest, ListFilesGivesSortedFullPathsWithFolderSlash) {
    write("d/b.csv", "1");
    write("d/a.csv", "1");
    write("d/sub/x.txt", "1");
    write("d/a/y.txt", "1");
    fu_->setSearchPaths({"d"});
    // The order is by name without the folder slash: "a" comes before "a.csv". Sorting the
    // finished strings would swap the two, since '.' is a lower byte than '/'.
    const std::vector<std::string> expected = {root_ + "d/a/", root_ + "d/a.csv", root_ + "d/b.csv", root_ + "d/sub/"};
    EXPECT_EQ(fu_->listFiles(root_ + "d"), expected);
    EXPECT_EQ(fu_->listFiles(root_ + "d/"), expected);
    EXPECT_EQ(fu_->listFiles("d"), expected); // relative names go through the root
    // A folder that does not exist lists as empty, just like one with no entries.
    EXPECT_TRUE(fu_->listFiles(root_ + "none").empty());
}

TEST_F(FileUtilsTest, CreateRenameAndRemove) {
    // Missing parents are made in the same call, and the trailing slash is accepted.
    ASSERT_TRUE(fu_->createDirectory(root_ + "x/y/z/"));
    EXPECT_TRUE(fu_->isDirectoryExist(root_ + "x/y/z"));
    write("x/y/z/old.csv", "data");

    // This form takes a folder and two names inside it; the one below takes two full paths and can
    // therefore move a file between folders.
    EXPECT_TRUE(fu_->renameFile(root_ + "x/y/z/", "old.csv", "new.csv"));
    EXPECT_FALSE(fu_->isFileExist(root_ + "x/y/z/old.csv"));
    EXPECT_EQ(fu_->getStringFromFile(root_ + "x/y/z/new.csv"), "data");
    EXPECT_TRUE(fu_->renameFile(root_ + "x/y/z/new.csv", root_ + "x/moved.csv"));
    EXPECT_FALSE(fu_->renameFile(root_ + "x/gone.csv", root_ + "x/other.csv"));

    EXPECT_FALSE(fu_->removeFile(root_ + "x/y")); // a folder is not a file
    EXPECT_TRUE(fu_->removeFile(root_ + "x/moved.csv"));
    EXPECT_FALSE(fu_->removeFile(root_ + "x/moved.csv"));

    write("x/y/keep.txt", "k");
    EXPECT_FALSE(fu_->removeDirectory(root_ + "x/y/keep.txt"));
    // Removal is recursive: x still holds y with keep.txt and the empty folder z.
    EXPECT_TRUE(fu_->removeDirectory(root_ + "x/"));
    EXPECT_FALSE(fu_->isDirectoryExist(root_ + "x"));
    // An empty path and the file system root are refused outright, since a recursive removal there
    // would be disastrous.
    EXPECT_FALSE(fu_->removeDirectory(""));
    EXPECT_FALSE(fu_->removeDirectory("/"));
}

TEST_F(FileUtilsTest, WritablePathEndsInSlashAndIsCreated) {
    fu_->setWritablePath(root_ + "w/data");
    EXPECT_EQ(fu_->getWritablePath(), root_ + "w/data/");
    EXPECT_TRUE(fu_->isDirectoryExist(root_ + "w/data"));
}

TEST_F(FileUtilsTest, DefaultWritablePathIsUnderXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied at once, because the pointer from getenv may no longer be valid after
    // setenv changes the variable.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (root_ + "xdg").c_str(), 1);
    fu_->setWritablePath("");
    EXPECT_EQ(fu_->getWritablePath(), root_ + "xdg/meterapp/");
    EXPECT_TRUE(fu_->isDirectoryExist(root_ + "xdg/meterapp"));
    // An unset variable is not the same as an empty one, so the null pointer decides between
    // restoring and unsetting. This happens before TearDown sets the writable path again.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

// Lookups of relative names are remembered; each way of changing what they
// would find makes the next lookup look again.
TEST_F(FileUtilsTest, RememberedLookupsAreForgottenWhenPathsOrFilesChange) {
    write("b/pic.png", "b");
    write("c/only.png", "c");
    fu_->setSearchPaths({"a", "b"});
    // These two lookups fill the memory with one hit and one miss; the first steps below then have
    // to overturn both.
    ASSERT_EQ(fu_->fullPathForFilename("pic.png"), root_ + "b/pic.png");
    ASSERT_EQ(fu_->fullPathForFilename("new.png"), "");

    struct Step {
        std::string name;
        std::function<void()> change;
        std::string lookup, expected;
    };
    // The steps build on each other and cannot be reordered. pic.png is found in b, then in a, in
    // b again, nowhere after the rename, as a folder in b, and finally nowhere. With the root
    // moved to b, moved.png is found in the root itself, as there is no b/b.
    const std::vector<Step> steps = {
        {"a file written in an earlier search path wins", [&] { write("a/pic.png", "a"); }, "pic.png",
         root_ + "a/pic.png"},
        {"a file written where nothing was found", [&] { write("new.png", "n"); }, "new.png", root_ + "new.png"},
        {"a removed file", [&] { fu_->removeFile(root_ + "a/pic.png"); }, "pic.png", root_ + "b/pic.png"},
        {"a renamed file", [&] { fu_->renameFile(root_ + "b/pic.png", root_ + "b/moved.png"); }, "pic.png", ""},
        {"a created folder", [&] { fu_->createDirectory(root_ + "b/pic.png/"); }, "pic.png", root_ + "b/pic.png"},
        {"a removed folder", [&] { fu_->removeDirectory(root_ + "b/pic.png/"); }, "pic.png", ""},
        {"new search paths", [&] { fu_->setSearchPaths({"b"}); }, "moved.png", root_ + "b/moved.png"},
        {"an added search path",
         [&] {
             // Leaves a remembered miss for only.png, which adding the search path must then
             // discard.
             EXPECT_EQ(fu_->fullPathForFilename("only.png"), "");
             fu_->addSearchPath("c");
         },
         "only.png", root_ + "c/only.png"},
        {"a new resource root", [&] { fu_->setDefaultResourceRootPath(root_ + "b"); }, "moved.png",
         root_ + "b/moved.png"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(fu_->fullPathForFilename(step.lookup), step.expected) << step.name;
        // A folder resolves to a path but is not a file. The step is recognised by its name, so
        // renaming it in the table would break this check.
        EXPECT_EQ(fu_->isFileExist(step.lookup), !step.expected.empty() && step.name != "a created folder")
            << step.name;
    }
}

TEST_F(FileUtilsTest, AFileMadeBehindItsBackIsFoundAfterPurgingTheLookups) {
    fu_->setSearchPaths({"d"});
    ASSERT_EQ(fu_->fullPathForFilename("late.txt"), "");
    fu_->createDirectory(root_ + "d");
    // Creating the folder made FileUtils forget the earlier miss, so this call looks again and
    // remembers a new one.
    fu_->fullPathForFilename("late.txt");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file. FileUtils takes no part in the write and so keeps its remembered miss.
    std::ofstream(root_ + "d/late.txt") << "late";
    EXPECT_EQ(fu_->fullPathForFilename("late.txt"), "") << "remembered";
    fu_->purgeCachedEntries();
    EXPECT_EQ(fu_->fullPathForFilename("late.txt"), root_ + "d/late.txt");
    EXPECT_EQ(fu_->getStringFromFile("late.txt"), "late");
}

} // namespace

TEST_F(FileUtilsTest, StampChangesWithEveryReplacementAndPartsReadFromAnOffset) {
    write("s.txt", "0123456789");
    const std::string path = root_ + "s.txt";
    const FileUtils::Stamp first = fu_->getFileStamp(path);
    EXPECT_EQ(first.size, 10);
    EXPECT_EQ(fu_->getFileStamp("s.txt"), first); // relative names resolve
    // Same bytes and same size of 10, so the stamp has to differ by something other than content
    // or length.
    write("s.txt", "0123456789");
    EXPECT_NE(fu_->getFileStamp(path), first) << "the same bytes, but another file";
    EXPECT_EQ(fu_->getFileStamp(root_ + "none.txt").size, -1);

    struct Part {
        long long offset;
        std::size_t length;
        const char* text;
    };
    // A part is clipped to the file: 10 bytes from offset 7 of 10 give only "789". An offset at
    // the end, a negative offset or a length of zero gives empty text.
    for (const Part& p : {Part{0, 3, "012"}, Part{7, 10, "789"}, Part{10, 5, ""}, Part{-1, 2, ""}, Part{3, 0, ""}}) {
        EXPECT_EQ(fu_->getStringFromFile(path, p.offset, p.length), p.text) << p.offset << "+" << p.length;
    }
    EXPECT_EQ(fu_->getStringFromFile(root_ + "none.txt", 0, 4), "");
}
