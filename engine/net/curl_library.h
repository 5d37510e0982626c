// libcurl, opened with its first call (engine/core/lazy_library.h): the game is not linked to it,
// so its two dozen libraries (TLS, Kerberos, LDAP, SSH...) cost nothing until a request is made.
// The curl functions the engine calls are defined here with curl's own names and signatures.
#pragma once

#include <string>

namespace engine {

// Why libcurl or one of its functions could not be had; empty while nothing failed.
std::string curlLibraryError();
// Whether anything has opened libcurl in this process yet.
bool curlLibraryLoaded();

}  // namespace engine
