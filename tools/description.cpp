/*
 * Reads a description file into its non-comment lines and offers checked accessors that turn a
 * line's words into strings and numbers, throwing a ToolError that names the file and line. load
 * keeps each line's number and raw text, so later errors point at the right place.
 */
#include "description.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tools {

Description Description::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ToolError(path + ": cannot be read");
    Description d;
    d.path_ = path;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Strips a Windows line end, so the last word carries no '\r'.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream split(text);
        Line line;
        line.number = number;
        line.text = text;
        for (std::string w; split >> w;) line.words.push_back(w);
        // A '#' marks a comment only as the first character of the first word; a '#' later on the
        // line stays a word.
        if (line.words.empty() || line.words.front().front() == '#') continue;
        d.lines_.push_back(std::move(line));
    }
    if (in.bad()) throw ToolError(path + ": read error");
    return d;
}

void Description::fail(const Line& line, const std::string& what) const {
    throw ToolError(path_ + ":" + std::to_string(line.number) + ": " + what);
}

const std::string& Description::word(const Line& line, std::size_t index) const {
    if (index >= line.words.size()) {
        fail(line, "'" + line.words.front() + "' needs more values");
    }
    return line.words[index];
}

double Description::number(const Line& line, std::size_t index, double lo, double hi) const {
    const std::string& w = word(line, index);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(w.c_str(), &end);
    // strtod must consume the whole word, so '1.5x' fails; a range error and inf or nan are
    // rejected too.
    if (end == w.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        fail(line, "'" + w + "' is not a number");
    }
    if (value < lo || value > hi) {
        std::ostringstream msg;
        msg << "'" << w << "' is outside " << lo << " to " << hi;
        fail(line, msg.str());
    }
    return value;
}

int Description::integer(const Line& line, std::size_t index, int lo, int hi) const {
    const double value = number(line, index, lo, hi);
    // The range is checked first by number, so an in-range '3.5' fails here while an out-of-range
    // '9.5' fails with the range message.
    if (value != std::floor(value)) fail(line, "'" + line.words[index] + "' is not a whole number");
    return static_cast<int>(value);
}

void Description::expectWords(const Line& line, std::size_t count) const {
    if (line.words.size() != count) {
        // count includes the command word, so a count of 3 reports 'takes 2 values'.
        fail(line, "'" + line.words.front() + "' takes " + std::to_string(count - 1) + " values");
    }
}

}  // namespace tools
