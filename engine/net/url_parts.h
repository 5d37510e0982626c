#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A URL taken apart by libcurl's own parser, the one that will speak to it, so what a check sees
// is what is reached.
struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

struct CurlStringFree {
  void operator()(char* s) const { curl_free(s); }
};
using CurlString = std::unique_ptr<char, CurlStringFree>;

// One part of a parsed URL; null when it has none.
inline CurlString urlPart(CURLU* url, CURLUPart part) {
  char* out = nullptr;
  if (curl_url_get(url, part, &out, 0) != CURLUE_OK) return nullptr;
  return CurlString(out);
}

// Why `url` is not even worth parsing, or empty: it must be there, at most `maxLength`
// characters, and printable ASCII without spaces (nothing a shell or a log could misread).
inline std::string plainAddressRefusal(std::string_view url, std::size_t maxLength = 2048) {
  if (url.empty()) return "the address is empty";
  if (url.size() > maxLength)
    return "the address is longer than " + std::to_string(maxLength) + " characters";
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f) return "the address holds a space, a control or a non-ASCII byte";
  }
  return {};
}

}  // namespace engine
