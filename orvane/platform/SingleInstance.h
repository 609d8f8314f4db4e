#pragma once

#include "Result.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QLocalServer;
class QLocalSocket;

// Keeps one running Orvane per user. The first instance listens on the socket "orvane" in
// $XDG_RUNTIME_DIR; a later launch hands its request to it and exits. Requests are one line of
// compact JSON: {"reopen": true}, or {"push": {...}} with a push payload (`orvane --push FILE`).
// The answer is one line: "ok", or "error: " and the reason. Only connections from processes of
// the same user are heard, and a request is at most maxRequestBytes long.
//
// The socket listens from the claim on, while the program is still starting (the keyring may
// keep it waiting): requests answered "ok" until startDelivering() are kept and then handed over
// in the order they came; later ones are handed over at once.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxRequestBytes = 1 << 20;

    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();
    QString socketPath() const { return m_path; }

    enum class Claim {
        Listening,      // this is the running instance now
        AnotherRunning, // another instance answers: hand the request over and exit
        Failed,         // the socket could not be made (reason in `error`); run without it
    };
    Claim claim(QString *error = nullptr);
    bool isListening() const;
    // The program is ready for requests: the kept ones are emitted now, in order.
    void startDelivering();

    // Hands one request to the running instance; fails (with the reason) when none answers or it
    // refused the request.
    static Result<void> send(const QString &socketPath, const QJsonObject &request, int timeoutMs = 5000);

    // One request: reopen, or a push payload.
    struct Request
    {
        bool reopen = false;
        QVariantMap push;
    };
    // Reads a request line; fails for anything that is not one of the two requests.
    static Result<Request> parse(const QByteArray &line);
    // Reads the running instance's answer line: "ok", or the reason it refused the request.
    static Result<void> readAnswer(const QByteArray &line);

signals:
    void reopenRequested();
    void pushReceived(const QVariantMap &payload);

private:
    void accept();
    void read(QLocalSocket *socket);
    static bool isSameUser(QLocalSocket *socket);
    void deliver(const Request &request);

    QString m_path;
    QLocalServer *m_server = nullptr;
    bool m_delivering = false;
    QList<Request> m_kept; // answered before startDelivering()
};
