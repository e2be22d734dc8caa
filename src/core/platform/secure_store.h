#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace orv {

// The operating system's credential store. Reading a key that holds nothing
// gives none; deleting it succeeds. Values never reach the log.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<Result<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<Result<void>> write(QString key, QString value) = 0;
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;

    static Failure storeFailed() { return {FailureKind::Cache, QStringLiteral("secure_store_failed")}; }
};

// QtKeychain (Credential Manager on Windows, Secret Service on Linux), with
// the plain-text fallback switched off: without a keychain every call fails.
// The jobs of every instance run on one thread of their own, one at a time,
// and each call resumes on its caller's thread.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    // Connects to the platform's credential service on a thread of its own
    // (where connecting is costly: the Secret Service), so the first read
    // finds it up. Called first in the process, before the application
    // object; the first job waits for it.
    static void prepare();

    // Starts the jobs' thread ahead of the first job, so that job begins at
    // once; needs the application object.
    static void startThread();

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString value) override;
    QCoro::Task<Result<void>> remove(QString key) override;

private:
    QString service_;
};

// Test double held in memory; `failAll` makes every call fail.
class MemorySecureStore final : public SecureStore {
public:
    bool failAll = false;

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString value) override;
    QCoro::Task<Result<void>> remove(QString key) override;

    const QHash<QString, QString>& values() const { return values_; }

private:
    QHash<QString, QString> values_;
};

} // namespace orv
