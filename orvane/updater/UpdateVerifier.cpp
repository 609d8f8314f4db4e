/*
 * Checks, in a fixed order, the key, the library start-up, the file, the exact length and the
 * signature size, each failure returning its own verdict. Only then does it map the whole file and
 * run Ed25519 detached verification over it.
 */
#include "UpdateVerifier.h"

#include <QFile>

#include <sodium.h>

namespace UpdateVerifier {

Verdict verify(const QString &path, qint64 length, const QByteArray &signature, const QByteArray &publicKey)
{
    // Checked before the file is touched, so a build without a valid key always gets NoPublicKey.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Verdict::NoPublicKey;
    // A library that fails to start is reported as BadSignature, so nothing is accepted.
    if (sodium_init() < 0)
        return Verdict::BadSignature;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Verdict::Unreadable;
    // Zero or negative announced lengths are refused, so an empty file can never pass.
    if (length <= 0 || file.size() != length)
        return Verdict::WrongLength;
    // An Ed25519 signature is exactly 64 bytes; any other size fails without calling the library.
    if (signature.size() != crypto_sign_BYTES)
        return Verdict::BadSignature;
    // The signature covers the whole file; mapping it avoids a copy of a large image.
    const uchar *bytes = file.map(0, length);
    if (!bytes)
        return Verdict::Unreadable;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()), bytes,
                                               quint64(length), reinterpret_cast<const unsigned char *>(publicKey.constData()));
    // Unmapped before the verdict is returned, so the mapping is not left open on either outcome.
    file.unmap(const_cast<uchar *>(bytes));
    return rc == 0 ? Verdict::Valid : Verdict::BadSignature;
}

const char *describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Valid:
        return "valid";
    case Verdict::NoPublicKey:
        return "no valid public key is configured";
    case Verdict::Unreadable:
        return "the file cannot be read";
    case Verdict::WrongLength:
        return "the file does not have the announced length";
    case Verdict::BadSignature:
        return "the signature does not match";
    }
    // Reached only for a value outside the enum; each listed verdict returns inside the switch.
    return "unknown";
}

} // namespace UpdateVerifier
