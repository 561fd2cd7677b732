// Runs a fuzz target without libFuzzer: every file of the corpus folders
// given, then a bounded number of inputs derived from them by random
// mutations (flipped, inserted, removed and copied bytes, cuts, splices).
// The random sequence is fixed by -seed, so that a failure can be replayed.
//
//   fuzz_x [-runs=N] [-seed=S] CORPUS...
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void runOne(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                           size_t(input.size()));
}

QByteArray mutate(QByteArray data, const QList<QByteArray> &corpus, QRandomGenerator &rng)
{
    const int steps = 1 + int(rng.bounded(8));
    for (int s = 0; s < steps; ++s) {
        const int size = int(data.size());
        switch (rng.bounded(7)) {
        case 0: // flip a bit
            if (size > 0)
                data[int(rng.bounded(size))] ^= char(1 << rng.bounded(8));
            break;
        case 1: // set a byte to an edge value
            if (size > 0) {
                static const char edges[] = {0, 1, 0x7f, char(0x80), char(0xff), '\n', '=', '['};
                data[int(rng.bounded(size))] = edges[rng.bounded(int(sizeof edges))];
            }
            break;
        case 2: // insert random bytes
        {
            QByteArray bytes(int(1 + rng.bounded(16)), Qt::Uninitialized);
            for (char &c : bytes)
                c = char(rng.bounded(256));
            data.insert(size ? int(rng.bounded(size + 1)) : 0, bytes);
            break;
        }
        case 3: // remove a run
            if (size > 0) {
                const int at = int(rng.bounded(size));
                data.remove(at, int(rng.bounded(qMin(64, size - at) + 1)));
            }
            break;
        case 4: // cut the end
            if (size > 0)
                data.truncate(int(rng.bounded(size)));
            break;
        case 5: // copy a run inside the input
            if (size > 1) {
                const int from = int(rng.bounded(size));
                const int len = int(rng.bounded(qMin(256, size - from) + 1));
                data.insert(int(rng.bounded(size)), data.mid(from, len));
            }
            break;
        default: // splice with another input
            if (!corpus.isEmpty()) {
                const QByteArray &other = corpus.at(int(rng.bounded(int(corpus.size()))));
                const int at = size ? int(rng.bounded(size)) : 0;
                data = data.left(at) + other.mid(at);
            }
            break;
        }
    }
    return data.left(1 << 20);
}

} // namespace

int main(int argc, char **argv)
{
    long runs = 1000;
    quint32 seed = 1;
    QList<QByteArray> corpus;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("-runs=")) {
            runs = arg.mid(6).toLong();
        } else if (arg.startsWith("-seed=")) {
            seed = arg.mid(6).toUInt();
        } else if (arg.startsWith('-')) {
            continue; // options of libFuzzer that mean nothing here
        } else {
            QDirIterator it(QString::fromLocal8Bit(arg), QDir::Files);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly))
                    corpus << f.readAll();
            }
        }
    }
    for (const QByteArray &input : corpus)
        runOne(input);
    runOne(QByteArray());
    QRandomGenerator rng(seed);
    for (long n = 0; n < runs; ++n) {
        const QByteArray base
            = corpus.isEmpty() ? QByteArray() : corpus.at(int(rng.bounded(int(corpus.size()))));
        runOne(mutate(base, corpus, rng));
    }
    std::printf("%lld entrées du corpus, %ld entrées dérivées : aucune erreur\n",
                static_cast<long long>(corpus.size()), runs);
    return 0;
}
