#pragma once
// The certificates an HTTPS server's chain must end in, as PEM text for
// libcurl's CA blob. Given a blob, libcurl checks the chain and the host name
// itself, in the same code on Windows and under Wine; left to the system's
// automatic validation, Wine would accept any certificate at all.
//
// By default the roots are the system's own "ROOT" store: on Windows that is
// what the machine (and its administrator) trusts, kept current by Windows
// Update; Wine fills the same store from the host's certificates. A file of
// PEM certificates may name other roots instead (for a private update server,
// and for the tests' own CA); they then replace the system's, they never add
// a way around the check.
#include <atomic>
#include <cstddef>
#include <string>

// RFC 4648 base64 with padding, no line breaks.
std::string Base64(const unsigned char* data, std::size_t size);

// One DER certificate as a PEM block: the "CERTIFICATE" armour around its
// base64 in lines of 64 characters (RFC 7468).
std::string PemCertificate(const unsigned char* der, std::size_t size);

// Every certificate of the system's "ROOT" store, one PEM block each, in the
// store's order. Empty when the store cannot be opened or holds nothing.
std::string SystemRootsPem();

// The largest `cafile` that is read.
inline constexpr std::size_t kMaxRootsFileBytes = 1u << 20;

// The roots a transfer trusts: the contents of `caFile` when one is named,
// the system's otherwise. False, with `pem` empty, when the file cannot be
// read or holds no certificate, or the system store gives none: the caller
// must then refuse HTTPS rather than fall back to an unchecked connection.
// Only a regular disk file of at most kMaxRootsFileBytes is read, never a
// device or a pipe; `abort`, when set, stops the reading.
bool LoadTrustedRoots(const std::string& caFile, std::string& pem, const std::atomic<bool>* abort = nullptr);
