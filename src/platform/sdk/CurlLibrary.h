#pragma once
// libcurl, opened by the first web request: it brings some thirty TLS,
// Kerberos, LDAP and compression libraries with it (about 5 MB of memory
// once mapped), which a run without a promotion database never needs.
//
// curlLibrary() gives the table of the functions the web worker calls,
// loaded and globally initialised once per process; null and a reason when
// the library cannot be opened.
#include <string>

// Plain function declarations: the table below calls through pointers.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

namespace sdk {

#define STUNTBIKE_CURL_FUNCTIONS(X)                                                                          \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup)      \
    X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_setopt) X(curl_multi_add_handle)                  \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_poll)            \
    X(curl_multi_wakeup) X(curl_multi_cleanup)

struct Curl {
#define STUNTBIKE_CURL_POINTER(name) decltype(&::name) name = nullptr;
    STUNTBIKE_CURL_FUNCTIONS(STUNTBIKE_CURL_POINTER)
#undef STUNTBIKE_CURL_POINTER
};

const Curl* curlLibrary(std::string& error);

}  // namespace sdk
