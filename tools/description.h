// Reading the line-based description files that the resource generators work from.
//
// A description is plain text: one command per line, words separated by blanks; blank lines and
// lines whose first non-blank character is '#' are comments. Every error names the file, and the line
// when one line is at fault.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// A fault in a description or in writing an output; what() is the whole message for the user.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Line {
    int number = 0;                  // 1-based line number in the file
    std::string text;                // the line as written, without its end of line
    std::vector<std::string> words;  // text split at blanks
};

class Description {
public:
    // Reads the file; throws ToolError when it cannot be read.
    static Description load(const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<Line>& lines() const { return lines_; }

    // Throws ToolError with "path:line: what".
    [[noreturn]] void fail(const Line& line, const std::string& what) const;

    // Word `index` of the line as a number within [lo, hi]; fails on a missing or bad word.
    double number(const Line& line, std::size_t index, double lo, double hi) const;
    int integer(const Line& line, std::size_t index, int lo, int hi) const;
    const std::string& word(const Line& line, std::size_t index) const;
    // Fails unless the line has exactly `count` words.
    void expectWords(const Line& line, std::size_t count) const;

private:
    std::string path_;
    std::vector<Line> lines_;
};

}  // namespace tools
