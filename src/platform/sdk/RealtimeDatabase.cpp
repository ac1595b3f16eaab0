/*
 * Turns database paths into web GETs and their bodies into checked JSON answers. read() either
 * queues a request on the HttpWorker or, with an unusable address, stores a ready failure in
 * refused_; poll() delivers both kinds. Parsing happens inside the worker's callback, so it runs
 * on the thread that calls poll().
 */
#include "sdk/RealtimeDatabase.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/Assets.h"
#include "sdk/UrlCheck.h"

namespace sdk {
namespace {

HttpOptions databaseOptions() {
    HttpOptions o;
    o.maxBytes = RealtimeDatabase::kMaxAnswerBytes;
    o.timeoutMs = 15000;
    o.stallSeconds = 8;
    return o;
}

// Percent-encodes the bytes outside the plain URL set: a space (0x20) becomes "%20", its high four
// bits giving the 2 and its low four the 0.
std::string encodePart(std::string_view part) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : part) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

}  // namespace

std::string RealtimeDatabase::configuredUrl(std::string_view fallback) {
    const char* v = std::getenv(kUrlEnv);
    return v && *v ? std::string(v) : std::string(fallback);
}

RealtimeDatabase::RealtimeDatabase(std::string baseUrl) : RealtimeDatabase(std::move(baseUrl), databaseOptions()) {}

RealtimeDatabase::RealtimeDatabase(std::string baseUrl, const HttpOptions& options)
    : base_(std::move(baseUrl)), options_(options) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    // A "?" or "#" in the base would put the appended path into the query or fragment, so such an
    // address is unusable.
    usable_ = isWebUrl(base_) && base_.find_first_of("?#") == std::string::npos;
}

// Empty parts are dropped, so "/a//b/" and "a/b" both give <base>/a/b.json.
std::string RealtimeDatabase::urlFor(std::string_view path) const {
    std::string url = base_;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t slash = std::min(path.find('/', i), path.size());
        const std::string_view part = path.substr(i, slash - i);
        if (!part.empty()) url += "/" + encodePart(part);
        i = slash + 1;
    }
    return url + ".json";
}

void RealtimeDatabase::read(std::string path, std::function<void(const DbAnswer&)> done) {
    if (!usable_) {
        DbAnswer a;
        a.path = std::move(path);
        a.error = base_.empty() ? "no database address is set" : "the database address is not http(s): " + base_;
        // Kept for poll(), so that the callback never runs inside read().
        refused_.emplace_back(std::move(a), std::move(done));
        return;
    }
    // Built before the lambda below moves `path` away.
    const std::string url = urlFor(path);
    http_.get(url, options_, [path = std::move(path), done = std::move(done)](HttpResponse& r) {
        DbAnswer a;
        a.path = path;
        if (!r.ok) {
            a.error = r.error;
        } else {
            // Without exceptions, broken text gives a discarded value, which is replaced by null
            // before the callback sees it.
            a.value = nlohmann::json::parse(r.body, nullptr, /*allow_exceptions=*/false);
            if (a.value.is_discarded()) {
                a.value = nullptr;
                a.error = "the answer is not JSON (" + std::to_string(r.body.size()) + " bytes)";
            } else if (!engine::jsonDepthWithin(a.value, 16)) {
                a.value = nullptr;
                a.error = "the answer nests too deep";
            } else {
                a.ok = true;
            }
        }
        if (done) done(a);
    });
}

int RealtimeDatabase::poll() {
    int n = 0;
    if (!refused_.empty()) {
        // Moved to a local first: a callback may call read() and add to refused_, which would
        // upset a loop over the member. Such new entries wait for the next poll.
        auto refused = std::move(refused_);
        refused_.clear();
        for (auto& [a, done] : refused) {
            if (done) done(a);
            ++n;
        }
    }
    return n + http_.poll();
}

// Reads " +12 " as 12. Gives nothing for "12a", a blank text, a text too large for long long, or a
// JSON number with a fraction.
std::optional<long long> RealtimeDatabase::asInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return std::nullopt;
    const std::string& s = value.get_ref<const std::string&>();
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return std::nullopt;
    const char* first = s.data() + b;
    // from_chars does not accept a leading plus sign.
    if (*first == '+') ++first;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + e, v);
    // The number must reach the end of the trimmed text, so "12 3" is refused.
    if (ec != std::errc() || ptr != s.data() + e) return std::nullopt;
    return v;
}

}  // namespace sdk
