#pragma once

#include "SecretStore.h"
#include "Shared.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

// A keyring in memory, installed as SecretStore::shared() while it lives. Answers come through
// queued events (as a real keyring's do), or only when the test calls answerPending() when
// `holdAnswers` is set. With `available` false every operation reports that no keyring runs.
class FakeSecretStore final : public SecretStore
{
public:
    FakeSecretStore() { Shared<SecretStore>::replace(this); }
    ~FakeSecretStore() override { Shared<SecretStore>::reset(); }

    void read(const QString &key, QObject *context, ReadDone done) override
    {
        calls << QStringLiteral("read ") + key;
        answer(context, [this, key, done] {
            ReadResult r;
            if (!available)
                r.error = QStringLiteral("no keyring");
            else if (secrets.contains(key))
                r = {Status::Found, secrets.value(key), {}};
            else
                r.status = Status::NotFound;
            done(r);
        });
    }

    void write(const QString &key, const QString &value, QObject *context, WriteDone done) override
    {
        calls << QStringLiteral("write ") + key;
        answer(context, [this, key, value, done] {
            if (available)
                secrets.insert(key, value);
            done(available, available ? QString() : QStringLiteral("no keyring"));
        });
    }

    void remove(const QString &key, QObject *context, WriteDone done) override
    {
        calls << QStringLiteral("remove ") + key;
        answer(context, [this, key, done] {
            if (available)
                secrets.remove(key);
            done(available, available ? QString() : QStringLiteral("no keyring"));
        });
    }

    // Delivers the answers held back so far, in order.
    void answerPending()
    {
        const auto pending = std::exchange(m_pending, {});
        for (const auto &p : pending) {
            if (p.context || !p.hadContext)
                p.fn();
        }
    }
    int pendingCount() const { return int(m_pending.size()); }

    QHash<QString, QString> secrets;
    QStringList calls;
    bool available = true;
    bool holdAnswers = false;

private:
    struct Pending
    {
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };

    void answer(QObject *context, std::function<void()> fn)
    {
        if (holdAnswers) {
            m_pending.append({context, context != nullptr, std::move(fn)});
            return;
        }
        QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    }

    QList<Pending> m_pending;
};
