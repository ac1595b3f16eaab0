/*
 * Opens libcurl at run time and fills a table of function pointers, so the program needs no link
 * to the library. The first curlLibrary() call does the work, and later calls share its result,
 * failure included.
 */
#include "sdk/CurlLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <spdlog/spdlog.h>

namespace sdk {

namespace {

struct Loaded {
    Curl table;
    std::string error;  // empty: every function was found
};

Loaded load() {
    Loaded l;
    // The soname of libcurl's lasting interface (version 4 since 7.16).
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        l.error = "web requests are not available (" + std::string(why ? why : "libcurl.so.4") + ")";
        return l;
    }
// decltype only takes the type of each function. The first missing name is kept as the reason,
// while the search goes on through the list.
#define STUNTBIKE_CURL_FIND(name)                                                                \
    l.table.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name));                         \
    if (!l.table.name && l.error.empty()) l.error = "web requests are not available (no " #name " in libcurl)";
    STUNTBIKE_CURL_FUNCTIONS(STUNTBIKE_CURL_FIND)
#undef STUNTBIKE_CURL_FIND
    if (l.error.empty() && l.table.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        l.error = "web requests are not available (libcurl did not start)";
    // The library stays loaded for the rest of the run.
    return l;
}

}  // namespace

// `error` is written only on failure. The returned table is static, so callers may keep the
// pointer.
const Curl* curlLibrary(std::string& error) {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = load();
        if (!loaded.error.empty()) spdlog::warn("http: {}", loaded.error);
    });
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace sdk
