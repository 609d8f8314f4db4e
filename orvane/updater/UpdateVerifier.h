#pragma once

#include <QByteArray>
#include <QString>

// Checks a downloaded update before anything is installed from it: its exact length and the
// Ed25519 signature of the whole file against the configured public key.
namespace UpdateVerifier {

enum class Verdict { Valid, NoPublicKey, Unreadable, WrongLength, BadSignature };

// Safe to call from any thread.
Verdict verify(const QString &path, qint64 length, const QByteArray &signature, const QByteArray &publicKey);

const char *describe(Verdict verdict);

} // namespace UpdateVerifier
