/*
 * Runs one prefs command line against a store in two stages. parsePrefsWords separates the command
 * and its arguments from the data folder option; runPrefsCommand checks the argument count, calls
 * the command and returns a result code. Output that was asked for goes to out and complaints go
 * to err. A change is validated first, then refused if the store cannot write, then applied, and
 * it counts as done only once the store has nothing left unsaved.
 */
#include "prefs/PrefsCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

namespace prefs {

namespace {

// Results of runPrefsCommand, kept distinct so a caller can tell an absent key from a malformed
// command or a failed save.
constexpr int kOk = 0;
constexpr int kMissing = 1;
constexpr int kUsage = 2;
constexpr int kNotSaved = 3;

constexpr const char* kUsageText =
    "usage: prefs list\n"
    "       prefs get KEY\n"
    "       prefs set KEY int|float|string VALUE\n"
    "       prefs delete KEY\n"
    "       prefs clear\n";

const char* typeName(PrefsStore::Type t) {
    switch (t) {
        case PrefsStore::Type::Int: return "int";
        case PrefsStore::Type::Float: return "float";
        case PrefsStore::Type::String: return "string";
    }
    return "?";
}

// Matches exactly, including case: "Int" is not a type.
std::optional<PrefsStore::Type> parseType(std::string_view s) {
    if (s == "int") return PrefsStore::Type::Int;
    if (s == "float") return PrefsStore::Type::Float;
    if (s == "string") return PrefsStore::Type::String;
    return std::nullopt;
}

// The whole text must be the number: no spaces, no trailing characters.
template <class T>
std::optional<T> parseWhole(std::string_view s) {
    T v{};
    const char* end = s.data() + s.size();
    // from_chars takes no leading space or plus sign and ignores the locale. For an int, "12x"
    // stops at the x, so ptr is not end, and "2147483648" sets ec because it is out of range.
    const auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::string formatFloat(float f) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);  // shortest that reads back
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

std::string valueText(const PrefsStore::Value& v) {
    // The index order int, float, string is also relied on by cmdSet, so the two must change
    // together.
    switch (v.index()) {
        case 0: return std::to_string(std::get<0>(v));
        case 1: return formatFloat(std::get<1>(v));
        default: return std::get<2>(v);
    }
}

// Keeps one entry on one line of list output.
std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; unsigned, they reach the default branch and UTF-8 text stays as it is.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            // The backslash is escaped too, so a real tab (\t) differs from a typed backslash and
            // t (\\t).
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                // Other control bytes become four characters, such as \x1b for 27, which fit in
                // the buffer with the terminator.
                if (u < 0x20 || u == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", u);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// n includes the command word, so set passes 4 and the message says 3. args must not be empty,
// since args[0] is printed.
bool wrongCount(const std::vector<std::string>& args, std::size_t n, std::ostream& err) {
    if (args.size() == n) return false;
    err << "prefs " << args[0] << ": expected " << (n - 1) << " argument(s), got "
        << (args.size() - 1) << "\n"
        << kUsageText;
    return true;
}

// Flushes a change and tells whether it reached the file.
int saved(PrefsStore& store, std::ostream& err) {
    // Success is read from the store's state afterwards. If the store names no reason for a
    // failure, the message ends with the path.
    store.Save();
    if (store.isPersistent() && store.unsavedChanges() == 0) return kOk;
    const std::string why = store.persistenceProblem();
    err << "prefs: the change could not be saved to " << store.path().string()
        << (why.empty() ? "" : ": " + why) << "\n";
    return kNotSaved;
}

// A store that cannot write takes no change at all.
bool refused(const PrefsStore& store, const std::string& cmd, std::ostream& err) {
    // Asked before the change, so the values in memory stay as they were too.
    if (store.isPersistent()) return false;
    err << "prefs " << cmd << ": nothing was changed: " << store.persistenceProblem() << "\n";
    return true;
}

// How many words follow each command.
std::optional<std::size_t> argumentCount(std::string_view cmd) {
    // Each count is one less than the number runPrefsCommand gives wrongCount for the same
    // command; keep them in step.
    if (cmd == "list" || cmd == "clear" || cmd == "help" || cmd == "--help" || cmd == "-h") return 0;
    if (cmd == "get" || cmd == "delete") return 1;
    if (cmd == "set") return 3;
    return std::nullopt;
}

int cmdList(PrefsStore& store, std::ostream& out) {
    // Escaping leaves no tab or line break inside a field, so each line splits into three at its
    // two tabs.
    for (const auto& e : store.entries())
        out << escaped(e.key) << '\t' << typeName(e.type) << '\t' << escaped(valueText(e.value))
            << '\n';
    return kOk;
}

int cmdGet(PrefsStore& store, const std::string& key, std::ostream& out, std::ostream& err) {
    // The type is looked up first: it tells an absent key from a stored value and picks the getter
    // that fits.
    const auto type = store.typeOf(key);
    if (!type) {
        err << "prefs get: no key '" << key << "'\n";
        return kMissing;
    }
    switch (*type) {
        case PrefsStore::Type::Int: out << store.GetInt(key) << '\n'; break;
        case PrefsStore::Type::Float: out << formatFloat(store.GetFloat(key)) << '\n'; break;
        // Printed raw, unlike in list, so a value with line breaks spans several lines.
        case PrefsStore::Type::String: out << store.GetString(key) << '\n'; break;
    }
    return kOk;
}

// Everything is parsed before the store is touched, so bad input gives a usage error even when the
// store cannot write. args must hold exactly four words.
int cmdSet(PrefsStore& store, const std::vector<std::string>& args, std::ostream& err) {
    const std::string& key = args[1];
    const std::string& value = args[3];
    const auto type = parseType(args[2]);
    if (!type) {
        err << "prefs set: unknown type '" << args[2] << "' (use int, float or string)\n";
        return kUsage;
    }
    std::optional<PrefsStore::Value> parsed;
    switch (*type) {
        case PrefsStore::Type::Int:
            // The alternative is chosen by index, so the stored type is the one named on the
            // command line, whatever the value converts to. On failure parsed stays empty and the
            // message is already out.
            if (const auto v = parseWhole<int>(value)) parsed.emplace(std::in_place_index<0>, *v);
            else err << "prefs set: '" << value << "' is not a 32-bit integer\n";
            break;
        case PrefsStore::Type::Float:
            if (const auto v = parseWhole<float>(value)) parsed.emplace(std::in_place_index<1>, *v);
            else err << "prefs set: '" << value << "' is not a 32-bit float\n";
            break;
        case PrefsStore::Type::String: parsed.emplace(std::in_place_index<2>, value); break;
    }
    if (!parsed) return kUsage;
    if (refused(store, "set", err)) return kNotSaved;
    switch (parsed->index()) {
        case 0: store.SetInt(key, std::get<0>(*parsed)); break;
        case 1: store.SetFloat(key, std::get<1>(*parsed)); break;
        default: store.SetString(key, std::get<2>(*parsed)); break;
    }
    return saved(store, err);
}

int cmdDelete(PrefsStore& store, const std::string& key, std::ostream& err) {
    // Checked before writability, so an absent key gives kMissing even on a store that cannot
    // write.
    if (!store.HasKey(key)) {
        err << "prefs delete: no key '" << key << "'\n";
        return kMissing;
    }
    if (refused(store, "delete", err)) return kNotSaved;
    store.DeleteKey(key);
    return saved(store, err);
}

}  // namespace

// The command's words are taken by count before options are looked for, so "set k string
// --data-dir" stores that text as the value. The option is recognised only after the command.
PrefsWords parsePrefsWords(const std::vector<std::string>& words) {
    PrefsWords out;
    std::size_t i = 0;
    if (!words.empty()) {
        // An unknown command keeps its words for the usage message.
        const std::size_t n = argumentCount(words[0]).value_or(words.size() - 1);
        // Too few words are passed on as they are: "set k int" takes min(3, 4) = 3, and
        // runPrefsCommand reports the count.
        const std::size_t take = std::min(words.size(), 1 + n);
        out.args.assign(words.begin(), words.begin() + static_cast<long>(take));
        i = take;
    }
    constexpr std::string_view kDataDir = "--data-dir";
    // When the folder is given more than once, the last one wins. On an error args is already
    // filled, so the caller has to look at error first.
    for (; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == kDataDir) {
            if (i + 1 == words.size()) {
                out.error = "--data-dir needs a folder";
                return out;
            }
            out.dataDir = words[++i];
        } else if (w.rfind(std::string(kDataDir) + "=", 0) == 0) {
            // Skips the ten characters of the name and the equals sign: "--data-dir=saves" gives
            // "saves".
            out.dataDir = w.substr(kDataDir.size() + 1);
        } else {
            out.error = "unexpected argument '" + w + "' (a value with spaces needs quotes)";
            return out;
        }
    }
    return out;
}

int runPrefsCommand(PrefsStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    if (args.empty()) {
        err << kUsageText;
        return kUsage;
    }
    const std::string& cmd = args[0];
    // Help ignores further arguments and goes to out, as it was asked for; the same text after a
    // mistake goes to err.
    if (cmd == "help" || cmd == "--help" || cmd == "-h") {
        out << kUsageText;
        return kOk;
    }
    if (cmd == "list") return wrongCount(args, 1, err) ? kUsage : cmdList(store, out);
    if (cmd == "get") return wrongCount(args, 2, err) ? kUsage : cmdGet(store, args[1], out, err);
    if (cmd == "set") return wrongCount(args, 4, err) ? kUsage : cmdSet(store, args, err);
    if (cmd == "delete") return wrongCount(args, 2, err) ? kUsage : cmdDelete(store, args[1], err);
    // Unlike delete, this does not check for keys first, so an already empty store is not reported
    // as missing anything.
    if (cmd == "clear") {
        if (wrongCount(args, 1, err)) return kUsage;
        if (refused(store, "clear", err)) return kNotSaved;
        store.DeleteAll();
        return saved(store, err);
    }
    err << "prefs: unknown command '" << cmd << "'\n" << kUsageText;
    return kUsage;
}

}  // namespace prefs
