/*
 * Reads, writes and removes secrets through QtKeychain jobs under one service name. Each call
 * starts a self-deleting job and reports its result through the given callback once the job's
 * finished signal arrives.
 */
#include "KeychainSecretStore.h"

#include "Logging.h"
#include "Shared.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

SecretStore *SecretStore::shared()
{
    // The process-wide store comes from this factory through Shared and uses the constructor's
    // default service name.
    return Shared<SecretStore>::instance([] { return std::make_unique<KeychainSecretStore>(); });
}

namespace {

template <typename Job>
Job *makeJob(const QString &service, const QString &key)
{
    auto *job = new Job(service);
    // The job frees itself after finishing, so the callbacks below can capture its raw pointer and
    // read its results while finished is being delivered.
    job->setAutoDelete(true);
    // Without a keyring the job fails, rather than keeping the secret in an unencrypted fallback
    // store.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

void KeychainSecretStore::read(const QString &key, QObject *context, ReadDone done)
{
    auto *job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    // With a context, the callback is dropped if that object is destroyed first; without one, the
    // job itself serves as the context.
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         ReadResult result;
                         switch (job->error()) {
                         case QKeychain::NoError:
                             result.status = Status::Found;
                             result.value = job->textData();
                             break;
                         case QKeychain::EntryNotFound:
                             result.status = Status::NotFound;
                             break;
                         // Every other error becomes Unavailable and carries the keyring's
                         // message.
                         default:
                             result.status = Status::Unavailable;
                             result.error = job->errorString();
                             qCDebug(lcPlatform) << "Keyring read failed:" << result.error;
                             break;
                         }
                         done(result);
                     });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &value, QObject *context, WriteDone done)
{
    auto *job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         const bool ok = job->error() == QKeychain::NoError;
                         if (!ok)
                             qCDebug(lcPlatform) << "Keyring write failed:" << job->errorString();
                         done(ok, ok ? QString() : job->errorString());
                     });
    job->start();
}

void KeychainSecretStore::remove(const QString &key, QObject *context, WriteDone done)
{
    auto *job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         // Removing an entry that is not there counts as success, so removing
                         // twice does no harm.
                         const bool ok = job->error() == QKeychain::NoError
                                         || job->error() == QKeychain::EntryNotFound;
                         done(ok, ok ? QString() : job->errorString());
                     });
    job->start();
}
