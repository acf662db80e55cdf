// Feeds arbitrary bytes to the settings reader. Settings it accepts must write
// and read back to the same values.
#include "fuzzenv.h"

#include <QBuffer>
#include <QDataStream>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnv &env = FuzzEnv::get();
    // One settings object serves every input: reading changes it only on success.
    CAppSettings &s = *env.settings;
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&raw);
    buf.open(QIODevice::ReadOnly);
    QDataStream in(&buf);
    in.setVersion(QDataStream::Qt_4_7);
    if (!s.readFrom(in))
        return 0;

    QByteArray again;
    {
        QBuffer out(&again);
        out.open(QIODevice::WriteOnly);
        QDataStream o(&out);
        o.setVersion(QDataStream::Qt_4_7);
        s.writeTo(o);
    }
    static CAppSettings s2(nullptr, env.settings->dataFolder);
    QBuffer back(&again);
    back.open(QIODevice::ReadOnly);
    QDataStream i2(&back);
    i2.setVersion(QDataStream::Qt_4_7);
    if (!s2.readFrom(i2) || s2.knownCollections != s.knownCollections || s2.backupCount != s.backupCount)
        std::abort();
    return 0;
}
