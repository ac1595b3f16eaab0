#include "support/Mutator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

namespace testsupport {

namespace {

// Texts that readers of numbers and literals tend to get wrong.
constexpr std::array kOddNumbers = {
    "1e400", "-1e400", "1e-400", "1e39", "-1e39", "3.5e38", "1e30", "-1e30", "1e308", "4.9e-324",
    "NaN", "nan", "-NaN", "Infinity", "-Infinity", "inf", "18446744073709551616",
    "18446744073709551615", "-9223372036854775809", "9223372036854775807", "2147483648",
    "-2147483649", "4294967296", "-0", "0.0", "1e-9", "00", "01", "1.", ".5", "+1", "1e", "-",
    "0x10", "1_000", "123456789012345678901234567890"};
constexpr std::array kLiterals = {"null", "true", "false", "[]", "{}", "\"\"", "0", "-1", "[0]",
                                  "{\"\": null}", "\"\\u0000\"", "\"\\ud800\"", "\"\xff\xfe\""};
constexpr char kJsonChars[] = "{}[]:,\"\\ 0123456789-+.eE/*\nntfu";

bool isNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+'; }

// Start and end of the number token around `at`, if there is one.
bool numberAround(const std::string& t, size_t at, size_t& b, size_t& e) {
    while (at < t.size() && !std::isdigit(static_cast<unsigned char>(t[at]))) ++at;
    if (at >= t.size()) return false;
    b = at;
    while (b > 0 && isNumberChar(t[b - 1])) --b;
    e = at;
    while (e < t.size() && isNumberChar(t[e])) ++e;
    return true;
}

// Start and end (past the closing quote) of a string token from `at` on.
bool stringFrom(const std::string& t, size_t at, size_t& b, size_t& e) {
    b = t.find('"', at);
    if (b == std::string::npos) return false;
    e = b + 1;
    while (e < t.size() && t[e] != '"') e += t[e] == '\\' ? 2 : 1;
    if (e >= t.size()) return false;
    ++e;
    return true;
}

}  // namespace

int Mutator::kinds() { return 12; }

void Mutator::edit(std::string& t, int kind, const std::vector<std::string>& others) {
    const size_t at = below(t.size() + 1);
    switch (kind) {
        case 0:  // flip a bit
            if (!t.empty()) t[std::min(at, t.size() - 1)] ^= static_cast<char>(1u << below(8));
            break;
        case 1:  // insert a byte: mostly one that means something in JSON
            t.insert(at, 1, below(4) ? kJsonChars[below(sizeof(kJsonChars) - 1)] : static_cast<char>(below(256)));
            break;
        case 2:  // delete a run
            if (!t.empty()) t.erase(std::min(at, t.size() - 1), 1 + below(32));
            break;
        case 3: {  // copy a run elsewhere
            if (t.empty()) break;
            const size_t from = below(t.size());
            const std::string run = t.substr(from, 1 + below(256));
            t.insert(below(t.size() + 1), run);
            break;
        }
        case 4: {  // splice: a run of another file in place of a run of this one
            if (others.empty()) break;
            const std::string& o = others[below(others.size())];
            if (o.empty()) break;
            const size_t from = below(o.size());
            const std::string run = o.substr(from, 1 + below(512));
            t.replace(at, below(64), run);
            break;
        }
        case 5: {  // deep nesting: brackets or objects, closed or not
            const size_t n = below(4) ? 1 + below(600) : 1 + below(20000);
            std::string open, close;
            if (below(2)) {
                open.assign(n, '[');
                close.assign(n, ']');
            } else {
                for (size_t i = 0; i < n; ++i) open += "{\"a\":";
                close.assign(n, '}');
            }
            if (below(3) == 0) close.clear();
            t.insert(at, open + "0" + close);
            break;
        }
        case 6: {  // a number out of range, or a word in its place
            size_t b, e;
            const std::string odd = kOddNumbers[below(kOddNumbers.size())];
            if (numberAround(t, at, b, e)) t.replace(b, e - b, odd);
            else t.insert(at, odd);
            break;
        }
        case 7: {  // a literal where a value was
            size_t b, e;
            const std::string lit = kLiterals[below(kLiterals.size())];
            if (below(2) && numberAround(t, at, b, e)) t.replace(b, e - b, lit);
            else if (stringFrom(t, at, b, e)) t.replace(b, e - b, lit);
            break;
        }
        case 8: {  // swap two string tokens (keys, names, types, paths)
            size_t b1, e1, b2, e2;
            if (!stringFrom(t, at, b1, e1) || !stringFrom(t, below(t.size() + 1), b2, e2)) break;
            if (b2 < b1) {
                std::swap(b1, b2);
                std::swap(e1, e2);
            }
            if (e1 > b2) break;
            const std::string s1 = t.substr(b1, e1 - b1), s2 = t.substr(b2, e2 - b2);
            t.replace(b2, e2 - b2, s1);
            t.replace(b1, e1 - b1, s2);
            break;
        }
        case 9:  // cut short
            t.resize(at);
            break;
        case 10: {  // repeat a run many times (long arrays, long strings)
            if (t.empty()) break;
            const size_t from = below(t.size());
            const std::string run = t.substr(from, 1 + below(16));
            std::string many;
            for (size_t i = 0, n = 2 + below(2000); i < n; ++i) many += run;
            t.insert(at, many);
            break;
        }
        case 11: {  // scale a number by a large power of ten
            size_t b, e;
            if (numberAround(t, at, b, e)) t.insert(e, below(2) ? "e" + std::to_string(below(400)) : "e-" + std::to_string(below(400)));
            break;
        }
        default: break;
    }
}

std::string Mutator::mutate(const std::string& input, const std::vector<std::string>& others) {
    std::string t = input;
    // Mostly few edits, so that much of the file stays valid and the readers
    // get past the parser; sometimes many.
    const size_t n = below(8) ? 1 + below(3) : 1 + below(16);
    // Two edits in three are of tokens, which mostly keep the text JSON.
    static constexpr int kTokenEdits[] = {6, 7, 8, 11};
    for (size_t i = 0; i < n; ++i) {
        const int kind = below(3) ? kTokenEdits[below(std::size(kTokenEdits))]
                                  : static_cast<int>(below(static_cast<size_t>(kinds())));
        edit(t, kind, others);
    }
    return t;
}

}  // namespace testsupport
