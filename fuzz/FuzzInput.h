#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Helpers shared by the fuzz targets.
namespace FuzzInput {

// The input as bytes, without a copy (valid for the call only).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Warnings about bad input are expected by the thousand: printing them would only slow the run.
inline void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// A template for the scratch folder of targets that read files: in memory when the system has
// /dev/shm, as every run writes the input out again.
inline QString scratchTemplate()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/orvane-fuzz-XXXXXX");
}

} // namespace FuzzInput
