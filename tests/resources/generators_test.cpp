// The generators turn a faulty description into a message naming the file and line, exit with
// status 1 and leave no output behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, and the checks that search it then fail.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BadCase {
    const char* tool;         // "picgen", "pixgen" or "sfxgen"
    const char* description;  // the faulty file
    const char* where;        // expected "file:line" suffix, e.g. ":3:"
    const char* message;      // expected part of the message
};

const BadCase kBad[] = {
    {"picgen", "size 64 32\nwobble 3\n", ":2:", "unknown command 'wobble'"},
    {"picgen", "font f DejaVuSans.ttf\nstyle s f 20\ntext 20 left 0 s | early\n", ":3:", "before 'size'"},
    {"picgen", "size 64 32\nmargin 4\nfont f DejaVuSans.ttf\nstyle s f 30\ntext 28 left 0 s | Wide words\n",
     ":5:", "outside the margin"},
    {"picgen", "size 64 32\nfont f no-such-font.ttf\nstyle s f 20\n", ":3:", "no-such-font.ttf"},
    {"picgen", "size 64 32\nfont f DejaVuSans.ttf\nstyle s f 10\ntext 20 left 0 s | *odd\n", ":4:", "'*'"},
    {"picgen", "size 64 32\nfont f DejaVuSans.ttf\nstyle s f 10\ntext 20 middle 0 s | x\n", ":4:", "alignment"},
    {"pixgen", "size 2 2\nkey . 0 0 0 0\npixels\n..\n...\n", ":5:", "3 pixels, not 2"},
    {"pixgen", "size 2 2\nkey . 0 0 0 0\npixels\n..\n.x\n", ":5:", "no key for 'x'"},
    {"pixgen", "size 2 2\nkey . 0 0 0 256\n", ":2:", "outside 0 to 255"},
    {"sfxgen", "length 0.2\npeak 0.5\nfade 0.02\ntone 0 440 1 0.002 0.1 wobble\n", ":4:", "unknown tone option"},
    {"sfxgen", "length 0.2\npeak 1.5\n", ":2:", "outside"},
    {"sfxgen", "length 0.2\npeak 0.5\nfade 0.02\ntone 0 440 1 0.002\n", ":4:", "needs more values"},
};

TEST(Generators, RefuseFaultyDescriptions) {
    const std::string dir = testing::TempDir();
    int n = 0;
    for (const BadCase& c : kBad) {
        // A numbered base name for each case keeps the cases' files apart in the shared temporary
        // directory.
        const std::string base = dir + "/bad" + std::to_string(n++);
        SCOPED_TRACE(std::string(c.tool) + ": " + c.description);
        std::ofstream(base + ".txt") << c.description;
        const std::string tool = std::string(c.tool) == "picgen"   ? TROV_PICGEN
                                 : std::string(c.tool) == "pixgen" ? TROV_PIXGEN
                                                                   : TROV_SFXGEN;
        // Each path is put in single quotes for the shell, and stderr is sent to the .err file
        // that is searched below.
        std::string command = "'" + tool + "' ";
        // Only picgen is given the font directory; its descriptions name font files.
        if (std::string(c.tool) == "picgen") command += "--fonts '" TROV_FONT_DIR "' ";
        command += "'" + base + ".txt' '" + base + ".out' 2>'" + base + ".err'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status; if the process did not exit normally, a signal ended
        // it.
        ASSERT_TRUE(WIFEXITED(status)) << "the generator crashed";
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string err = readAll(base + ".err");
        // The message must hold the description's path followed by ":line:", for example
        // ".../bad0.txt:2:".
        EXPECT_NE(err.find(base + ".txt" + c.where), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Opening for reading fails only if no output file exists.
        std::ifstream out(base + ".out");
        EXPECT_FALSE(out.good()) << "an output was left behind";
    }
}

}  // namespace
