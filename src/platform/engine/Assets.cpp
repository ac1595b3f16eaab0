/*
 * Finds asset files under the asset folders, reads them within a type and size limit, and turns
 * JSON text into nlohmann values; it also keeps pictures made at run time by name. A template or
 * scene load goes through readJsonObject(), readJsonFile() and Assets::readFile(), then a fast
 * parser and, if that refuses the text, a slower one with better messages. Failures travel back as
 * a false, null or empty result with text in `error` that starts with the file and, for JSON,
 * gives the place inside the document.
 */
#include "engine/Assets.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::filesystem::path Assets::resolve(std::string_view relPath) const {
    const std::filesystem::path rel(relPath);
    // An empty result means the name was refused, which callers can tell from a file that is
    // merely missing.
    if (rel.empty() || rel.is_absolute()) return {};
    // Whole path parts are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would stay inside the folder.
    for (auto& part : rel)
        if (part == "..") return {};
    std::error_code ec;
    // The main root wins over the extra ones, which are tried in order. The error_code overload
    // does not throw; a folder that cannot be examined counts as not having the file.
    if (!std::filesystem::exists(root_ / rel, ec))
        for (auto& r : extraRoots_)
            if (std::filesystem::exists(r / rel, ec)) return r / rel;
    // Also reached when no root has the file, so a later "cannot open" message names the main
    // folder.
    return root_ / rel;
}

void Assets::putImage(const std::string& name, std::shared_ptr<const PixelImage> image) {
    if (!isMemoryImage(name)) {
        spdlog::warn("assets: picture name '{}' does not begin with \"mem:\"; not kept", name);
        return;
    }
    // A null image removes the name; any other replaces what was there. Holders of the old
    // shared_ptr keep their picture.
    if (image) images_[name] = std::move(image);
    else images_.erase(name);
}

std::shared_ptr<const PixelImage> Assets::image(std::string_view name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second;
}

namespace {

// Callers have already ruled out regular files, so those have no case here.
const char* kindOf(std::filesystem::file_type t) {
    using F = std::filesystem::file_type;
    switch (t) {
        case F::directory: return "a folder";
        case F::fifo: return "a pipe";
        case F::socket: return "a socket";
        case F::block:
        case F::character: return "a device";
        default: return "something else";
    }
}

// Maps fstat's mode bits to the library's file types so that checkFile() and readFile() word their
// messages alike.
std::filesystem::file_type typeOfMode(mode_t m) {
    using F = std::filesystem::file_type;
    if (S_ISDIR(m)) return F::directory;
    if (S_ISFIFO(m)) return F::fifo;
    if (S_ISSOCK(m)) return F::socket;
    if (S_ISBLK(m)) return F::block;
    if (S_ISCHR(m)) return F::character;
    return F::unknown;
}

std::string tooLarge(const std::filesystem::path& file) {
    // Shifting by 20 turns bytes into whole MiB.
    return file.string() + ": larger than the " + std::to_string(kMaxAssetFileBytes >> 20) +
           " MiB limit for an asset file";
}

}  // namespace

// Judges a file without opening it. The answer can be out of date by the time the file is read, so
// readFile() makes the same checks again on the open file.
bool Assets::checkFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // status() follows symbolic links, so a link to a regular file is accepted.
    const auto st = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(st)) {
        error = file.string() + ": cannot open the file";
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = file.string() + ": is " + kindOf(st.type()) + ", not a file";
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file.string() + ": cannot open the file";
        return false;
    }
    if (size > kMaxAssetFileBytes) {
        error = tooLarge(file);
        return false;
    }
    return true;
}

bool Assets::readFile(const std::filesystem::path& file, std::string& bytes, std::string& error) {
    // Non-blocking, so that opening a FIFO returns at once; fstat then says what it is.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = file.string() + ": cannot open the file";
        return false;
    }
    // Closes the descriptor on every return below, the failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = file.string() + ": cannot open the file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = file.string() + ": is " + kindOf(typeOfMode(st.st_mode)) + ", not a file";
        return false;
    }
    // The sign is tested before the cast to unsigned. A file of exactly the limit is accepted.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxAssetFileBytes) {
        error = tooLarge(file);
        return false;
    }
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // read() may deliver less than asked, so it is repeated until the size from fstat is reached;
    // anything appended after that is left out. A signal that interrupts the call is no error.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = file.string() + ": read failed";
            return false;
        }
        if (n == 0) break;  // shrank while we read: take what is there
        got += static_cast<size_t>(n);
    }
    // Cuts off the zero bytes that were never filled when the file shrank.
    bytes.resize(got);
    return true;
}

namespace {

using nlohmann::json;

// Where in the document a reader is, for messages: "/objects/3/position".
// Very deep paths are cut short; their start is what helps.
std::string pathText(const std::vector<std::string>& parts) {
    // The root has no parts and shows as "/". With 20 parts, the first 16 are printed, then
    // "/...".
    if (parts.empty()) return "/";
    std::string s;
    for (size_t i = 0; i < parts.size() && i < 16; ++i) s += "/" + parts[i];
    if (parts.size() > 16) s += "/...";
    return s;
}

// Thrown by toJson() and stored by DomBuilder; readJsonFile() puts the file name in front.
struct JsonFault {
    std::string path, reason;
};

// simdjson reads the text several times faster than nlohmann's own parser;
// the game's code works with nlohmann values, so the document is copied over.
// The parser is set to refuse documents deeper than kMaxJsonDepth, so this
// recursion is bounded; the check here keeps it so if that ever changes.
json toJson(simdjson::dom::element e, std::vector<std::string>& at) {
    using T = simdjson::dom::element_type;
    // `at` holds one part per enclosing container, so its length is the current depth as well as
    // the path.
    if (at.size() > static_cast<size_t>(kMaxJsonDepth))
        throw JsonFault{pathText(at), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    switch (e.type()) {
        case T::ARRAY: {
            // The unchecked getters in this switch rely on e.type() having just named the type.
            simdjson::dom::array arr = e.get_array().value_unsafe();
            json a = json::array();
            a.get_ref<json::array_t&>().reserve(arr.size());
            size_t i = 0;
            for (simdjson::dom::element c : arr) {
                // Pushed and popped around each child so the path is right whenever a fault is
                // thrown. A throw skips the pop, which is harmless because the fault already
                // carries its text.
                at.push_back(std::to_string(i++));
                a.push_back(toJson(c, at));
                at.pop_back();
            }
            return a;
        }
        case T::OBJECT: {
            simdjson::dom::object obj = e.get_object().value_unsafe();
            json o = json::object();
            for (simdjson::dom::key_value_pair f : obj) {
                at.emplace_back(f.key);
                // A repeated key overwrites: {"a":1,"a":2} gives 2, the same as in DomBuilder.
                o[std::string(f.key)] = toJson(f.value, at);
                at.pop_back();
            }
            return o;
        }
        case T::INT64:
            return e.get_int64().value_unsafe();
        case T::UINT64:
            return e.get_uint64().value_unsafe();
        case T::DOUBLE: {
            const double d = e.get_double().value_unsafe();
            if (!std::isfinite(d)) throw JsonFault{pathText(at), "number out of range"};
            return d;
        }
        case T::STRING:
            return std::string(e.get_string().value_unsafe());
        case T::BOOL:
            return e.get_bool().value_unsafe();
        case T::NULL_VALUE:
            return nullptr;
    }
    return nullptr;
}

// Builds the document from nlohmann's event parser without recursion, keeps
// track of the JSON path for messages, and stops at kMaxJsonDepth.
class DomBuilder {
public:
    // Complete only when the parse succeeded; after a failure it holds whatever was built so far.
    json root;
    JsonFault fault;

    // Returning true lets the parser go on; a false from any of these handlers stops it.
    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return put(v); }
    bool string(json::string_t& v) { return put(std::move(v)); }
    bool binary(json::binary_t& v) { return put(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(json::string_t& k) {
        // Kept until the value arrives, when place() files it under this key; path() also uses it
        // for messages.
        stack_.back().key = k;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& ex) {
        fault.path = path();
        if (ex.id == 406)  // a number beyond the range of a double
            fault.reason = "number out of range: " + token;
        else
            fault.reason = std::string("not valid JSON: ") + ex.what();
        return false;
    }

private:
    struct Frame {
        // Points into root. It stays valid because only the innermost open container grows; its
        // parents, whose storage holds it, are not touched until it closes.
        json* value;
        std::string key;
    };
    std::vector<Frame> stack_;

    // Puts a value where it belongs, as the root, the next array element or the entry for the
    // pending key, and returns its final address for open() to keep.
    json* place(json v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = stack_.back();
        if (f.value->is_array()) {
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        json& slot = (*f.value)[f.key];
        slot = std::move(v);
        return &slot;
    }
    bool put(json v) {
        place(std::move(v));
        return true;
    }
    bool open(json v) {
        // Checked before placing, so at most kMaxJsonDepth containers are ever open and the path
        // still describes the one refused.
        if (stack_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
            fault = {path(), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
            return false;
        }
        // Placed first, then pushed: the stack needs the address inside the tree, not that of the
        // local value.
        json* p = place(std::move(v));
        stack_.push_back({p, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // The path of the value being read: an open container is the last element
    // of its parent array; a value being read is the next one.
    std::string path() const {
        std::vector<std::string> parts;
        for (size_t i = 0; i < stack_.size(); ++i) {
            const json& v = *stack_[i].value;
            if (v.is_object()) {
                parts.push_back(stack_[i].key);
            } else {
                // For "[1,[2," followed by a bad token, the outer array already holds the inner
                // one, so its index is 2 - 1 = 1. The inner array has one element and the next
                // would be index 1, giving "/1/1".
                const size_t n = v.size();
                const bool last = i + 1 == stack_.size();
                parts.push_back(std::to_string(last ? n : (n ? n - 1 : 0)));
            }
        }
        return pathText(parts);
    }
};

}  // namespace

// Returns a null value on failure, but a file holding just "null" gives the same, so callers must
// look at `error`. Success leaves `error` untouched.
nlohmann::json readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!Assets::readFile(file, text, error)) return {};
    try {
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        // simdjson reads a little past the end of its input, so the text is copied into a padded
        // string. A refusal for any reason, depth included, falls through to the second parser.
        if (parser.allocate(std::max<size_t>(text.size(), 64), kMaxJsonDepth) == simdjson::SUCCESS &&
            parser.parse(simdjson::padded_string(text)).get(doc) == simdjson::SUCCESS) {
            std::vector<std::string> at;
            // Copied while the parser is alive, because the simdjson elements point into its
            // memory.
            return toJson(doc, at);
        }
    } catch (const JsonFault& f) {
        // The text was well formed but held something unacceptable, so the second parser is not
        // tried.
        error = file.string() + ": " + f.path + ": " + f.reason;
        return {};
    }
    // Not plain JSON: comments are allowed, and nlohmann gives the better
    // message (line and column) when the text really is broken.
    DomBuilder dom;
    if (!json::sax_parse(text, &dom, json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/true)) {
        // A stop without a recorded reason still has to give a message, since an empty error would
        // read as success.
        if (dom.fault.reason.empty()) dom.fault = {"/", "not valid JSON"};
        error = file.string() + ": " + dom.fault.path + ": " + dom.fault.reason;
        return {};
    }
    // A member is not moved out implicitly on return; without std::move the whole tree would be
    // copied.
    return std::move(dom.root);
}

// Uses its own list instead of recursion, so a very deep value cannot exhaust the call stack.
// Plain values have depth 0.
bool jsonDepthWithin(const nlohmann::json& j, int maxDepth) {
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&j, 0}};
    while (!todo.empty()) {
        // Copied out, since pop_back() would leave a reference dangling.
        const auto [v, d] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        // {"a":[1]} needs depth 2: the object counts 1 and the array 2, so a maxDepth of 1 fails
        // at the array.
        if (d + 1 > maxDepth) return false;
        for (const auto& c : *v) todo.emplace_back(&c, d + 1);
    }
    return true;
}

namespace {
// Reads a JSON file that must hold one object; `what` says what it should be.
bool readJsonObject(const std::filesystem::path& file, const char* what, nlohmann::json& out,
                    std::string& error) {
    // A fresh string, because the caller's `error` may still hold older text and emptiness is the
    // test for success.
    std::string err;
    out = readJsonFile(file, err);
    if (!err.empty()) {
        error = err;
        return false;
    }
    if (!out.is_object()) {
        error = file.string() + ": /: " + what;
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<Template> Template::loadFrom(Assets&, const std::filesystem::path& file,
                                             std::string& error) {
    nlohmann::json j;
    // Only the outer shape is checked; what the object contains is left to whoever uses the
    // template.
    if (!readJsonObject(file, "a template is one object entry", j, error)) return nullptr;
    auto t = std::make_shared<Template>();
    t->file = file.string();
    t->root = std::move(j);
    return t;
}

std::shared_ptr<SceneFile> SceneFile::loadFrom(Assets&, const std::filesystem::path& file,
                                               std::string& error) {
    nlohmann::json j;
    if (!readJsonObject(file, "a scene file is an object with \"objects\"", j, error)) return nullptr;
    auto s = std::make_shared<SceneFile>();
    s->file = file.string();
    // Moved to avoid a deep copy of the document. A missing "objects" entry is not noticed here,
    // as only the outer object is required.
    s->root = std::move(j);
    return s;
}

}  // namespace engine
