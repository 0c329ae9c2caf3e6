// SHA-256 of bytes fed in pieces, on OpenSSL's libcrypto so that the processor's hashing instructions are used.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace vireko {

// One digest in the making: feed it with add(), then take hex() once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // 64 lower-case hexadecimal characters. The digest is then finished: later adds are ignored and hex()
    // gives the same text again.
    QString hex();

    static QString hex(const QByteArray& bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace vireko
