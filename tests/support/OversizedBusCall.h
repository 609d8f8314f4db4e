#pragma once

#include "TestUtil.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <dbus/dbus.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

// A peer on the session bus, on a libdbus connection of its own, that sends one method call whose
// last argument is an array of `count` one-letter strings ("as"), as large as the bus carries. The
// call is written to the socket in pieces as it is made, so this process never holds it: what the
// receiving side spends in this same process can be measured.
class OversizedBusCall
{
public:
    OversizedBusCall()
    {
        DBusError error;
        dbus_error_init(&error);
        m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        dbus_error_free(&error);
        if (m_connection)
            dbus_connection_set_exit_on_disconnect(m_connection, false);
    }
    ~OversizedBusCall()
    {
        if (!m_connection)
            return;
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }
    OversizedBusCall(const OversizedBusCall &) = delete;
    OversizedBusCall &operator=(const OversizedBusCall &) = delete;

    bool isConnected() const { return m_connection && dbus_connection_get_is_connected(m_connection); }

    // Sends `member` with `signature`, whose body is `head` (whole arguments, ending on a 4-byte
    // boundary) and then the strings, and waits for the answer while this thread's events run.
    // The answer's error name, empty for a reply; nothing when none came within `timeoutMs`.
    std::optional<QString> call(const QString &destination, const QString &path, const QString &interface,
                                const QString &member, const QByteArray &signature, const QByteArray &head,
                                quint32 count, int timeoutMs)
    {
        int fd = -1;
        if (!isConnected() || !dbus_connection_get_unix_fd(m_connection, &fd) || head.size() % 4 != 0 || count == 0)
            return std::nullopt;
        dbus_connection_flush(m_connection);
        // Every string is "1, 'a', NUL" padded to 8 bytes, but for the last, which ends the message.
        const quint32 arrayBytes = 8 * count - 2;
        const QByteArray header = messageHeader(destination, path, interface, member, signature,
                                                quint32(head.size()) + 4 + arrayBytes);
        QByteArray start = header + head;
        start += le32(arrayBytes);
        if (!writeAll(fd, start))
            return std::nullopt;
        QByteArray piece;
        for (int i = 0; i < 8192; ++i)
            piece += QByteArray::fromRawData("\1\0\0\0a\0\0\0", 8);
        for (quint32 left = count; left > 0;) {
            const quint32 n = std::min<quint32>(left, 8192);
            left -= n;
            if (!writeAll(fd, QByteArray::fromRawData(piece.constData(), qsizetype(8 * n - (left == 0 ? 2 : 0)))))
                return std::nullopt;
        }
        std::optional<QString> answer;
        waitUntil(
            [&] {
                dbus_connection_read_write(m_connection, 0);
                while (DBusMessage *message = dbus_connection_pop_message(m_connection)) {
                    if (dbus_message_get_reply_serial(message) == serial) {
                        const char *name = dbus_message_get_error_name(message);
                        answer = name ? QString::fromUtf8(name) : QString();
                    }
                    dbus_message_unref(message);
                }
                return answer.has_value() || !isConnected();
            },
            timeoutMs);
        return answer;
    }

private:
    // Far from the serials libdbus gives this connection's own messages.
    static constexpr quint32 serial = 0x40000000;

    static QByteArray le32(quint32 value)
    {
        QByteArray out(4, '\0');
        qToLittleEndian(value, out.data());
        return out;
    }
    static void align(QByteArray &out, int to)
    {
        while (out.size() % to)
            out += '\0';
    }
    static QByteArray messageHeader(const QString &destination, const QString &path, const QString &interface,
                                    const QString &member, const QByteArray &signature, quint32 bodyBytes)
    {
        QByteArray fields;
        const auto field = [&](char code, char type, const QByteArray &value) {
            align(fields, 8);
            fields += code;
            fields += QByteArray("\1") + type + '\0';
            if (type == 'g') {
                fields += char(value.size());
            } else {
                align(fields, 4); // relative to the message: the fields start at offset 16
                fields += le32(quint32(value.size()));
            }
            fields += value + '\0';
        };
        field(DBUS_HEADER_FIELD_PATH, 'o', path.toUtf8());
        field(DBUS_HEADER_FIELD_INTERFACE, 's', interface.toUtf8());
        field(DBUS_HEADER_FIELD_MEMBER, 's', member.toUtf8());
        field(DBUS_HEADER_FIELD_DESTINATION, 's', destination.toUtf8());
        field(DBUS_HEADER_FIELD_SIGNATURE, 'g', signature);
        QByteArray out("l");
        out += char(DBUS_MESSAGE_TYPE_METHOD_CALL);
        out += '\0'; // flags: an answer is wanted
        out += char(DBUS_MAJOR_PROTOCOL_VERSION);
        out += le32(bodyBytes) + le32(serial) + le32(quint32(fields.size())) + fields;
        align(out, 8);
        return out;
    }
    static bool writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 30'000) != 1)
                return false;
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            done += std::max<ssize_t>(n, 0);
        }
        return true;
    }

    DBusConnection *m_connection = nullptr;
};
