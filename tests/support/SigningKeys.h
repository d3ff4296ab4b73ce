#pragma once
// A fresh Ed25519 key pair for the update tests, and detached signatures of bytes
// made the way the maker signs an update (over the SHA-512 prehash).

#include <QByteArray>
#include <sodium.h>

struct SigningKeys
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    SigningKeys()
    {
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray Sign(const QByteArray& data) const
    {
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()));
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig;
    }
};
