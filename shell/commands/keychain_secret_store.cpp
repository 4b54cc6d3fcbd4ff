/*
 * Secret reads, writes and deletes are funnelled onto one process-wide keychain thread, created on
 * first use and stopped when the application object is destroyed. Each call queues a lambda onto
 * an anchor object on that thread. The lambda builds and starts a qtkeychain job whose finished
 * handler fulfils a shared promise, while the calling thread blocks on the future until the
 * deadline. A late answer lands in a promise nobody reads, and a lambda dropped unrun breaks its
 * promise, which is reported as a closed store.
 */
#include "shell/commands/keychain_secret_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vl::shell {

namespace {

// Set once inside keychainAnchor's initializer; stopKeychainThread and run read it afterwards.
QThread* g_keychainThread = nullptr;

// Registered as a post routine, it runs while the application object is destroyed. After quit,
// lambdas still queued to the anchor never run, so their promises are broken.
void stopKeychainThread() {
    if (!g_keychainThread) return;
    g_keychainThread->quit();
    g_keychainThread->wait();
}

// An object living on the keychain thread; jobs are created and started through it.
QObject* keychainAnchor() {
    // A function-local static is initialized once and thread-safely, so only the first caller
    // creates the thread and the anchor.
    static QObject* const anchor = [] {
        g_keychainThread = new QThread;  // lives for the whole process
        g_keychainThread->setObjectName(QStringLiteral("keychain"));
        g_keychainThread->start();
        auto* object = new QObject;
        object->moveToThread(g_keychainThread);
        qAddPostRoutine(stopKeychainThread);
        return object;
    }();
    return anchor;
}

// The job's own text is preferred; otherwise the numeric qtkeychain error code is shown.
QString describeFailure(const QKeychain::Job& job) {
    if (!job.errorString().isEmpty()) return job.errorString();
    return QStringLiteral("credential store error %1").arg(int(job.error()));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, qint64 deadlineMs)
    : service_(std::move(service)), deadlineMs_(deadlineMs) {}

SecretOutcome KeychainSecretStore::get(const QString& name) { return run(Operation::Read, name, QString()); }

SecretOutcome KeychainSecretStore::set(const QString& name, const QString& value) {
    return run(Operation::Write, name, value);
}

SecretOutcome KeychainSecretStore::remove(const QString& name) { return run(Operation::Delete, name, QString()); }

SecretOutcome KeychainSecretStore::run(Operation operation, const QString& name, const QString& value) {
    QObject* anchor = keychainAnchor();
    // A caller on the keychain thread would block the very loop that must run its job, so the wait
    // could only end at the deadline.
    Q_ASSERT(QThread::currentThread() != anchor->thread());
    // Once the thread has stopped, a queued job would never run, so the call fails at once instead
    // of waiting out the deadline.
    if (!g_keychainThread->isRunning()) return SecretOutcome::failed(QStringLiteral("credential store is closed"));

    // Shared with the job: a job that answers after the deadline sets a value nobody waits for.
    auto promise = std::make_shared<std::promise<SecretOutcome>>();
    std::future<SecretOutcome> answer = promise->get_future();
    // Copied into the lambda so the queued work never touches `this`, which may be gone when a
    // late job runs.
    const QString service = service_;

    // Creating the job inside the lambda puts it on the keychain thread, where the anchor lives.
    QMetaObject::invokeMethod(
        anchor,
        [promise, operation, service, name, value] {
            QKeychain::Job* job = nullptr;
            switch (operation) {
            case Operation::Read: job = new QKeychain::ReadPasswordJob(service); break;
            case Operation::Write: {
                auto* write = new QKeychain::WritePasswordJob(service);
                write->setTextData(value);
                job = write;
                break;
            }
            case Operation::Delete: job = new QKeychain::DeletePasswordJob(service); break;
            }
            // The job deletes itself after finishing; only the shared promise outlives it.
            job->setAutoDelete(true);
            // Without a secure backend the job fails rather than storing the secret in a plain
            // file.
            job->setInsecureFallback(false);
            job->setKey(name);
            QObject::connect(job, &QKeychain::Job::finished, [promise, operation](QKeychain::Job* done) {
                const QKeychain::Error error = done->error();
                if (error == QKeychain::NoError) {
                    if (operation == Operation::Read)
                        promise->set_value(SecretOutcome::ok(static_cast<QKeychain::ReadPasswordJob*>(done)->textData()));
                    else
                        promise->set_value(SecretOutcome::ok());
                } else if (error == QKeychain::EntryNotFound && operation != Operation::Write) {
                    promise->set_value(SecretOutcome::notFound());
                } else {
                    promise->set_value(SecretOutcome::failed(describeFailure(*done)));
                }
            });
            job->start();
        },
        Qt::QueuedConnection);

    // On timeout the job keeps running, and its later set_value goes into a promise no future
    // waits on.
    if (answer.wait_for(std::chrono::milliseconds(deadlineMs_)) != std::future_status::ready) {
        qWarning("[shell] the credential store did not answer within %lld ms", static_cast<long long>(deadlineMs_));
        return SecretOutcome::failed(secretStoreTimeoutText());
    }
    try {
        // get() throws future_error when the promise was destroyed without a value, which happens
        // when its lambda was dropped unrun.
        return answer.get();
    } catch (const std::future_error&) {
        // The job was dropped unrun: the keychain thread ended while it waited.
        return SecretOutcome::failed(QStringLiteral("credential store is closed"));
    }
}

} // namespace vl::shell
