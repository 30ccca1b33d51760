/*
 * Turns script text into steps and steps back into script lines. Parse takes the text line by
 * line, cuts off the comment, trims the rest and hands it to ParseStep, which picks the kind by
 * the first word and fills the fields that kind uses. The reading helpers answer false on bad
 * input, ParseStep words the reason and Parse puts the line number before it. Format writes the
 * same syntax, so a change to the quoting or comment rules has to be made on both sides. No state
 * is kept between calls.
 */
#include "platform/TReplayScript.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace KS50 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Where the line's comment starts ("#" first or after a blank, outside
// quotes), or npos.
size_t CommentStart(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\') {
            // The escaped character is stepped over, so the \" in "a\" # b" does not end the
            // quotes and the "#" stays text.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '#' && (i == 0 || IsBlank(line[i - 1]))) {
            // In "key A # go" this is index 6; in "key A#" the "#" follows a letter and belongs to
            // the name.
            return i;
        }
    }
    return std::string::npos;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool ReadNumber(const std::string& word, int64_t max, int64_t& value) {
    // Ten digits at most keep strtoll far from overflow, so the comparison with max below sees the
    // true value. A sign is no digit, so negative numbers are refused.
    if (word.empty() || word.size() > 10) return false;
    for (const char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::strtoll(word.c_str(), nullptr, 10);
    return value <= max;
}

bool ReadPoints(const std::vector<std::string>& words, size_t count, int32_t* out[]) {
    // The first word is the verb, hence one more word than numbers; missing and surplus numbers
    // both fail.
    if (words.size() != count + 1) return false;
    for (size_t i = 0; i < count; ++i) {
        int64_t value = 0;
        if (!ReadNumber(words[i + 1], 65535, value)) return false;
        *out[i] = static_cast<int32_t>(value);
    }
    return true;
}

// A shot's name becomes a file name in the shots folder: no folders, no
// hidden files.
bool IsFileName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", while a dot further on, as in "map.1",
    // is accepted.
    if (name.empty() || name[0] == '.' || name.size() > 100) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// "TEXT" with \" and \\ ; nothing but blanks may follow the closing quote.
bool Unquote(const std::string& text, std::string& out) {
    out.clear();
    // The caller has seen the opening quote at index 0. The loop stops at the first unescaped
    // quote, so "a\"b" gives a"b; running off the end means the closing quote is absent.
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') {
            if (++i >= text.size() || (text[i] != '"' && text[i] != '\\')) return false;
        }
        out += text[i];
    }
    return i < text.size() && Trim(text.substr(i + 1)).empty();
}

bool NeedsQuotes(const std::string& text) {
    // The emptiness test comes first because front and back need a character. Blanks at the ends
    // would be trimmed by Parse, and a leading quote would be taken for the quoted form.
    if (text.empty() || IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"') return true;
    return text.find('#') != std::string::npos || text.find('\\') != std::string::npos;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The step of one line without its comment; false with the reason.
bool ParseStep(const std::string& body, TReplayStep& step, std::string& why) {
    // The body must hold at least one word, as the verb is read from words[0] without a check.
    const std::vector<std::string> words = Words(body);
    const std::string& verb = words[0];
    if (verb == "wait") {
        const std::string what = words.size() > 1 ? words[1] : "";
        if (what == "ms") {
            int64_t value = 0;
            if (words.size() != 3 || !ReadNumber(words[2], 0x7fffffff, value)) {
                why = "wait ms needs one number of milliseconds";
                return false;
            }
            step.kind = TReplayStep::kWaitMs;
            step.ms = static_cast<uint32_t>(value);
            return true;
        }
        if (what != "screen" && what != "dialog") {
            why = "wait needs screen, dialog or ms";
            return false;
        }
        step.kind = what == "screen" ? TReplayStep::kWaitScreen : TReplayStep::kWaitDialog;
        int64_t limit = 0;
        // "wait screen Map 5000" gives the text "Map" and 5000 ms. A written limit of 0 is refused
        // because 0 in the step stands for the default limit, which is what a line of three words
        // leaves there.
        if (words.size() < 3 || words.size() > 4 ||
            (words.size() == 4 && (!ReadNumber(words[3], 0x7fffffff, limit) || limit == 0))) {
            why = "wait " + what + " needs a name and may have a limit in milliseconds above 0";
            return false;
        }
        step.text = words[2];
        step.ms = static_cast<uint32_t>(limit);
        return true;
    }
    if (verb == "move" || verb == "click") {
        int32_t* points[] = {&step.x1, &step.y1};
        step.kind = verb == "move" ? TReplayStep::kMove : TReplayStep::kClick;
        if (ReadPoints(words, 2, points)) return true;
        why = verb + " needs X and Y";
        return false;
    }
    if (verb == "drag") {
        int32_t* points[] = {&step.x1, &step.y1, &step.x2, &step.y2};
        step.kind = TReplayStep::kDrag;
        if (ReadPoints(words, 4, points)) return true;
        why = "drag needs X1 Y1 X2 Y2";
        return false;
    }
    if (verb == "key") {
        // Some of SDL's key names have blanks ("Left Shift").
        step.kind = TReplayStep::kKey;
        // The words are joined by single blanks, so a key name matches however widely it was
        // spaced in the script.
        for (size_t i = 1; i < words.size(); ++i) step.text += (i > 1 ? " " : "") + words[i];
        if (!step.text.empty()) return true;
        why = "key needs a key name";
        return false;
    }
    if (verb == "shot") {
        step.kind = TReplayStep::kShot;
        if (words.size() == 2 && IsFileName(words[1])) {
            step.text = words[1];
            return true;
        }
        why = "shot needs a file name (letters, digits, _ - .)";
        return false;
    }
    if (verb == "type") {
        step.kind = TReplayStep::kType;
        // Taken from the body and not from the words, so runs of blanks inside the text survive.
        const std::string rest = Trim(body.substr(verb.size()));
        if (rest.empty()) {
            why = "type needs a text";
            return false;
        }
        // Without a leading quote the text is taken as it stands, and a backslash in it is an
        // ordinary character.
        if (rest[0] != '"') {
            step.text = rest;
            return true;
        }
        if (Unquote(rest, step.text) && !step.text.empty()) return true;
        why = "type has a badly quoted text";
        return false;
    }
    why = "unknown line \"" + Trim(body) + "\"";
    return false;
}

}  // namespace

bool TReplayScript::Parse(const std::string& text, std::vector<TReplayStep>& steps, std::string& error) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a CRLF line, which Trim does not count as a blank;
        // it would otherwise end up in a typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TReplayStep step;
        step.line = number;
        const size_t comment = CommentStart(line);
        if (comment != std::string::npos) step.comment = Trim(line.substr(comment + 1));
        const std::string body = Trim(line.substr(0, comment));
        // Lines that are empty or hold only a comment give no step, yet they count in the
        // numbering, so errors name the line an editor shows.
        if (body.empty()) continue;
        std::string why;
        if (!ParseStep(body, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Steps go in as they are read: after a failure the vector still holds those from before
        // the bad line.
        steps.push_back(step);
    }
    return true;
}

std::string TReplayScript::Format(const TReplayStep& step) {
    std::ostringstream out;
    switch (step.kind) {
        case TReplayStep::kWaitScreen:
        case TReplayStep::kWaitDialog:
            out << "wait " << (step.kind == TReplayStep::kWaitScreen ? "screen " : "dialog ") << step.text;
            // A limit of 0 is left out, since Parse refuses a written 0 and reads an absent limit
            // as 0.
            if (step.ms != 0) out << ' ' << step.ms;
            break;
        case TReplayStep::kWaitMs:
            out << "wait ms " << step.ms;
            break;
        case TReplayStep::kMove:
        case TReplayStep::kClick:
            out << (step.kind == TReplayStep::kMove ? "move " : "click ") << step.x1 << ' ' << step.y1;
            break;
        case TReplayStep::kDrag:
            out << "drag " << step.x1 << ' ' << step.y1 << ' ' << step.x2 << ' ' << step.y2;
            break;
        case TReplayStep::kKey:
            out << "key " << step.text;
            break;
        case TReplayStep::kType:
            out << "type " << (NeedsQuotes(step.text) ? Quote(step.text) : step.text);
            break;
        case TReplayStep::kShot:
            out << "shot " << step.text;
            break;
    }
    // The blank before "#" matters: CommentStart would take "key A# note" as a key name to its
    // end.
    if (!step.comment.empty()) out << "  # " << step.comment;
    return out.str();
}

}  // namespace KS50
