// Chunks of a large file are deflated one by one and joined into one deflate
// stream: whatever the data and the chunk sizes, zlib must read the joined
// stream back as the original, ending exactly at its end.

#include "archivefixture.h"
#include "deflater.h"

#include <QRandomGenerator>
#include <QTest>
#include <zlib.h>

namespace {

// Inflates a raw deflate stream; empty with `ok` false when it is damaged,
// does not end, or has bytes after its end.
QByteArray inflateAll(const QByteArray &stream, qsizetype expected, bool *ok)
{
    QByteArray out(expected + 1, Qt::Uninitialized);
    z_stream inflater = {};
    inflateInit2(&inflater, -MAX_WBITS);
    inflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    inflater.avail_in = uInt(stream.size());
    inflater.next_out = reinterpret_cast<Bytef *>(out.data());
    inflater.avail_out = uInt(out.size());
    const int status = inflate(&inflater, Z_FINISH);
    *ok = status == Z_STREAM_END && inflater.avail_in == 0;
    out.truncate(qsizetype(inflater.total_out));
    inflateEnd(&inflater);
    return out;
}

// Text with some repetition, random bytes and runs of one byte, mixed in
// pieces of random length.
QByteArray mixedData(QRandomGenerator &generator, qsizetype size)
{
    QByteArray data;
    data.reserve(size);
    while (data.size() < size) {
        const qsizetype piece = qMin<qsizetype>(generator.bounded(1, 200000), size - data.size());
        switch (generator.bounded(3)) {
        case 0:
            for (qsizetype i = 0; i < piece; i += 40)
                data += QByteArray("word ").repeated(generator.bounded(1, 8)) +
                        QByteArray::number(generator.bounded(1000)) + '\n';
            break;
        case 1:
            data += ArchiveFixture::randomBytes(piece);
            break;
        default:
            data += QByteArray(piece, char(generator.bounded(256)));
        }
        data.truncate(qMin(data.size(), size));
    }
    return data;
}

} // namespace

class DeflaterTest final : public QObject
{
    Q_OBJECT

private slots:
    void joinedChunksInflateToTheOriginal_data();
    void joinedChunksInflateToTheOriginal();
    void streamEndClosesAnUnfinishedStream();
};

void DeflaterTest::joinedChunksInflateToTheOriginal_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("one chunk") << 1u << qsizetype(300000) << qsizetype(1 << 20);
    QTest::newRow("tiny last chunk") << 2u << qsizetype(3 * 65536 + 1) << qsizetype(65536);
    for (quint32 seed = 10; seed < 40; ++seed) {
        QRandomGenerator generator(seed);
        const qsizetype chunk = generator.bounded(2, 400000);
        QTest::addRow("seed %u", seed) << seed << qsizetype(generator.bounded(1, 3000000)) << chunk;
    }
}

void DeflaterTest::joinedChunksInflateToTheOriginal()
{
    QFETCH(quint32, seed);
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, chunk);
    QRandomGenerator generator(seed);
    const QByteArray data = mixedData(generator, size);
    Deflater deflater;
    QVERIFY(deflater.isValid());
    QByteArray joined;
    for (qsizetype offset = 0; offset < data.size(); offset += chunk) {
        const qsizetype length = qMin(chunk, data.size() - offset);
        QByteArray piece;
        QVERIFY(deflater.compressChunk(data.constData() + offset, length,
                                       offset + length == data.size(), &piece));
        // Never much larger than the chunk itself.
        QVERIFY(piece.size() <= length + (length / 65535 + 1) * 5 + 8);
        joined += piece;
    }
    bool ok = false;
    const QByteArray restored = inflateAll(joined, data.size(), &ok);
    QVERIFY(ok);
    QVERIFY(restored == data);
}

void DeflaterTest::streamEndClosesAnUnfinishedStream()
{
    const QByteArray data = QByteArray("the first part of a file\n").repeated(1000);
    Deflater deflater;
    QByteArray stream;
    QVERIFY(deflater.compressChunk(data.constData(), data.size(), false, &stream));
    bool ok = true;
    inflateAll(stream, data.size(), &ok);
    QVERIFY(!ok);
    stream += Deflater::streamEnd();
    QVERIFY(inflateAll(stream, data.size(), &ok) == data);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(DeflaterTest)
#include "tst_deflater.moc"
