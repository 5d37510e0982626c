/*
 * Defines libcurl's functions under their own names and passes each call to the real one, looked
 * up at run time through one shared LazyLibrary. A caller compiles against curl's header as usual;
 * its call lands in a forwarder, which asks the library for the symbol of the same name and then
 * either calls it or returns a failure value. Functions with fixed arguments mostly come from two
 * macros, one for results and one for void, while the variadic ones are written out because their
 * argument has to be read and passed again.
 */
#include "engine/net/curl_library.h"

#include <curl/curl.h>

#include <cstdarg>

#include "engine/core/lazy_library.h"

namespace engine {

namespace {

// Built the first time control passes here and shared by the forwarders and the two status
// functions, so they all speak of the same library and the same error. C++ makes that first
// construction thread-safe.
LazyLibrary& curlLibrary() {
  static LazyLibrary library("libcurl.so.4");
  return library;
}

}  // namespace

std::string curlLibraryError() {
  return curlLibrary().error();
}

bool curlLibraryLoaded() {
  return curlLibrary().loaded();
}

}  // namespace engine

// Each looks its function up once; a missing library gives curl's own failure for the call.
#define SUNNY_CURL_FORWARD(result, name, params, args, failure)                      \
  extern "C" result name params {                                                    \
    static const auto real = engine::curlLibrary().function<decltype(&name)>(#name); \
    if (!real) return failure;                                                       \
    return real args;                                                                \
  }

// The pointer is a static of each generated function, so a failed lookup is kept too: a null
// `real` gives the same failure for the rest of the process, with no second try.
SUNNY_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
SUNNY_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
SUNNY_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code),
                   "libcurl could not be loaded")
SUNNY_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* text),
                   (list, text), nullptr)
SUNNY_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
SUNNY_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy),
                   CURLM_INTERNAL_ERROR)
SUNNY_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy),
                   CURLM_INTERNAL_ERROR)
SUNNY_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running),
                   CURLM_INTERNAL_ERROR)
SUNNY_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left),
                   nullptr)
SUNNY_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
SUNNY_CURL_FORWARD(CURLUcode, curl_url_set,
                   (CURLU * url, CURLUPart part, const char* text, unsigned int flags),
                   (url, part, text, flags), CURLUE_OUT_OF_MEMORY)
SUNNY_CURL_FORWARD(CURLUcode, curl_url_get,
                   (CURLU * url, CURLUPart part, char** text, unsigned int flags),
                   (url, part, text, flags), CURLUE_OUT_OF_MEMORY)

// What only a loaded library hands out is only given back to a loaded one.
#define SUNNY_CURL_FORWARD_VOID(name, params, args)                                  \
  extern "C" void name params {                                                      \
    static const auto real = engine::curlLibrary().function<decltype(&name)>(#name); \
    if (real) real args;                                                             \
  }

SUNNY_CURL_FORWARD_VOID(curl_easy_cleanup, (CURL * easy), (easy))
SUNNY_CURL_FORWARD_VOID(curl_slist_free_all, (curl_slist * list), (list))
SUNNY_CURL_FORWARD_VOID(curl_url_cleanup, (CURLU * url), (url))
SUNNY_CURL_FORWARD_VOID(curl_free, (void* p), (p))

extern "C" CURLMcode curl_multi_cleanup(CURLM* multi) {
  static const auto real =
      engine::curlLibrary().function<decltype(&curl_multi_cleanup)>("curl_multi_cleanup");
  return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

// The variadic two pass their one argument on as the type its option or information number says
// (as libcurl reads it itself).
extern "C" CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  static const auto real =
      engine::curlLibrary().function<decltype(&curl_easy_setopt)>("curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  std::va_list args;
  va_start(args, option);
  CURLcode code;
  // curl numbers its options by argument type in blocks of ten thousand, and va_arg must name the
  // type that was really passed. CURLOPT_TIMEOUT_MS is 155, below 10000, so a long is read;
  // CURLOPT_URL is 10002 and falls through to the pointer case; CURLOPT_MAXFILESIZE_LARGE is
  // 30117, between 30000 and 40000, so a curl_off_t is read. Callers therefore write 1L rather
  // than 1.
  if (option < CURLOPTTYPE_OBJECTPOINT)
    code = real(easy, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    code = real(easy, option, va_arg(args, curl_off_t));
  else  // data and function pointers, blobs
    code = real(easy, option, va_arg(args, void*));
  va_end(args);
  return code;
}

extern "C" CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  static const auto real =
      engine::curlLibrary().function<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
  if (!real) return CURLE_FAILED_INIT;
  std::va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);  // every kind of information is written through a pointer
  va_end(args);
  return real(easy, info, out);
}
