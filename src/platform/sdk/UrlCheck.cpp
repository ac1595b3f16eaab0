/*
 * Judges addresses and names by their text alone, except isInside(), which also asks the file
 * system about links. The two address checks share the prefix and character helpers, and
 * isStoreLink() builds on isWebUrl().
 */
#include "sdk/UrlCheck.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace sdk {
namespace {

// `prefix` must be given in lower case, because only the characters of `s` are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Refuses spaces, control characters and DEL; bytes from 0x80 up pass.
bool cleanText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// What follows "scheme://" must begin with a host (no empty host, no "@" or
// port-only tricks at the start).
bool hasHost(std::string_view rest) {
    const size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    // The host starts after the last "@", so "user@:80" leaves ":80" and is refused.
    const size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

}  // namespace

bool isWebUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048 || !cleanText(url)) return false;
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    return hasHost(rest);
}

// "market:" is 7 characters, so a longer text is needed. The https prefix is tested separately
// because isWebUrl() would also take http.
bool isStoreLink(std::string_view url) {
    if (startsWithNoCase(url, "market:"))
        return url.size() > 7 && url.size() <= 2048 && cleanText(url);
    return startsWithNoCase(url, "https://") && isWebUrl(url);
}

// "../a:b" first becomes ".._a_b", as the slash and colon turn into '_', and then "__a_b", as the
// two dots become one '_'.
std::string safePathPart(std::string_view name, std::string_view fallback) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;  // control characters go
        const bool keep = std::isalnum(u) || u >= 0x80 || c == ' ' || c == '-' || c == '_' || c == '.' ||
                          c == '(' || c == ')' || c == '+' || c == ',';
        out.push_back(keep ? c : '_');
    }
    // No "..": every run of two or more dots becomes one '_'.
    std::string noDots;
    // Runs after control characters are dropped, since removing one between two dots would join
    // them into "..".
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '.' && i + 1 < out.size() && out[i + 1] == '.') {
            while (i < out.size() && out[i] == '.') ++i;
            noDots.push_back('_');
        } else {
            noDots.push_back(out[i++]);
        }
    }
    auto trimmable = [](char c) { return c == '.' || c == ' '; };
    size_t b = 0, e = noDots.size();
    while (b < e && trimmable(noDots[b])) ++b;
    while (e > b && trimmable(noDots[e - 1])) --e;
    std::string part = noDots.substr(b, e - b);
    if (part.size() > kMaxPathPartBytes) {
        // If a three-byte character fills bytes 62 to 64, the cut moves back from 64 to 62 and
        // drops it whole. The trim is then repeated, because the cut can leave a dot or space at
        // the end.
        size_t cut = kMaxPathPartBytes;
        // Never end in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
        part.resize(cut);
        while (!part.empty() && trimmable(part.back())) part.pop_back();
    }
    // `fallback` is returned as given, without passing through the steps above.
    if (part.empty()) return std::string(fallback);
    return part;
}

// Compares whole path parts, so "/data/cards2/x" is not inside "/data/cards". A path that cannot
// be resolved counts as outside.
bool isInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::error_code ec;
    const auto f = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) return false;
    const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return false;
    auto fi = f.begin(), pi = p.begin();
    for (; fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end()) break;  // trailing separator
        if (pi == p.end() || *fi != *pi) return false;
    }
    // Something must remain after the folder's own parts, so the folder itself is not inside.
    return pi != p.end() && !pi->empty();
}

}  // namespace sdk
