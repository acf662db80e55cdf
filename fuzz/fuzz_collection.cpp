// Feeds arbitrary bytes to the collection reader. A file it accepts must write
// and read back again. The bytes are read both from a buffer (straight from
// its bytes) and from another device (through the data stream): both must
// give the same result and, when they accept it, the same collection.
#include "fuzzenv.h"
#include "testkit/plaindevice.h"

#include "data/collectiondb.h"
#include "data/collectionfile.h"

#include <QBuffer>
#include <QDataStream>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnv &env = FuzzEnv::get();
    // No image store: the reader then neither makes folders nor reads icons.
    CCollectionDB db(nullptr, env.settings->folders());
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&raw);
    buf.open(QIODevice::ReadOnly);
    QDataStream in(&buf);
    const int result = CollectionFile::read(db, in, QStringLiteral("/nonexistent/"), QStringLiteral("fuzz.bth"));
    CCollectionDB streamed(nullptr, env.settings->folders());
    PlainDevice device(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QDataStream plain(&device);
    const int streamResult = CollectionFile::read(streamed, plain, QStringLiteral("/nonexistent/"),
                                                  QStringLiteral("fuzz.bth"));
    if (streamResult != result) {
        std::fprintf(stderr, "read from a buffer gave %d, through the stream %d\n", result, streamResult);
        std::abort();
    }
    if (result != CollectionFile::Ok)
        return 0;

    auto written = [](CCollectionDB &c) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QDataStream s(&out);
        if (!CollectionFile::write(c, s, QStringLiteral("/nonexistent/"), QStringLiteral("fuzz.bth")))
            std::abort();
        return bytes;
    };
    QByteArray again = written(db);
    if (written(streamed) != again) {
        std::fprintf(stderr, "read from a buffer and through the stream, the collections differ\n");
        std::abort();
    }
    CCollectionDB db2(nullptr, env.settings->folders());
    QBuffer back(&again);
    back.open(QIODevice::ReadOnly);
    QDataStream s2(&back);
    const int again2 = CollectionFile::read(db2, s2, QStringLiteral("/nonexistent/"), QStringLiteral("fuzz.bth"));
    if (again2 != CollectionFile::Ok) {
        std::fprintf(stderr, "a collection read back from its own writing gave %d\n", again2);
        std::abort();
    }
    if (db2.fields != db.fields || db2.items.size() != db.items.size() || db2.persons != db.persons
        || db2.filters != db.filters)
        std::abort();
    return 0;
}
