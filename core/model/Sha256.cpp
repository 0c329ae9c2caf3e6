#include "core/model/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace vireko {

struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    bool finished = false;
    QString result;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>())
{
    // Only an allocation failure can stop a SHA-256 context from starting; nothing sensible is left then.
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::add(const char* data, qsizetype size)
{
    if (context_->finished || size <= 0) return;
    EVP_DigestUpdate(context_->md, data, static_cast<size_t>(size));
}

QString Sha256::hex()
{
    if (context_->finished) return context_->result;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest, &length);
    context_->finished = true;
    context_->result =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    return context_->result;
}

QString Sha256::hex(const QByteArray& bytes)
{
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

}  // namespace vireko
