#pragma once
#include <QString>

// Protected form of secrets kept in settings files.
//
// A protected value is "enc:v1:" followed by Base64 of nonce (12 bytes), ciphertext and
// GCM tag (16 bytes), sealed with AES-256-GCM under a per-user key file (32 random bytes,
// mode 0600, created on first use). Values without the prefix are plain and read unchanged,
// so files written before protection existed keep working and get protected on next save.

// Seals a secret. An empty value stays empty. On failure (no usable key file) returns the
// empty text and sets *ok to false; callers must then not store the plain value instead.
QString protectSecret(const QString& plain, bool* ok = nullptr);

// Opens a stored value: protected values are decrypted, plain values come back unchanged.
// A protected value that cannot be opened (wrong key, damaged text) gives the empty text
// and *ok false.
QString unprotectSecret(const QString& stored, bool* ok = nullptr);

// The same under an explicit key file (created, mode 0600, on first sealing), for a program
// part that keeps secrets of its own apart from the per-user key, such as a server sealing
// settings that every client of an account set reads back through it.
QString protectSecretWithKey(const QString& plain, const QString& keyFile, bool* ok = nullptr);
QString unprotectSecretWithKey(const QString& stored, const QString& keyFile, bool* ok = nullptr);

// True when the value carries the protected-form prefix.
bool isProtectedSecret(const QString& stored);

// Key file location: setSecretKeyFile() wins, then the environment variable
// MERX_SECRET_KEY_FILE, then $XDG_CONFIG_HOME/Merxdesk/secret.key, then
// ~/.config/Merxdesk/secret.key. An empty path restores the default lookup.
void setSecretKeyFile(const QString& path);
QString secretKeyFile();

// Reason of the last failure, for messages.
QString lastSecretError();
