// Feeds every fuzz target each of its seed files once, outside libFuzzer: a target
// that no longer builds, a seed that crashes or fails a check, and a target without
// seeds all fail here.
//   fuzz_replay <seeds folder> [target...]      (<seeds folder>/<target>/<files>)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#define FUZZ_TARGET(name) extern "C" int FuzzEntry_##name(const uint8_t* data, size_t size);
#include "replay_targets.inc"
#undef FUZZ_TARGET

namespace {

struct TTarget
{
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const TTarget kTargets[] = {
#define FUZZ_TARGET(name) {#name, FuzzEntry_##name},
#include "replay_targets.inc"
#undef FUZZ_TARGET
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay <seeds folder> [target...]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failed = 0;
    for (const TTarget& target : kTargets) {
        bool chosen = argc == 2;
        for (int i = 2; i < argc; ++i)
            chosen = chosen || QByteArray(argv[i]) == target.name;
        if (!chosen)
            continue;
        const QDir dir(root.filePath(QString::fromLatin1(target.name)));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s: no seeds in %s\n", target.name, qPrintable(dir.path()));
            ++failed;
            continue;
        }
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: cannot read %s\n", target.name, qPrintable(file.fileName()));
                ++failed;
                continue;
            }
            const QByteArray bytes = file.readAll();
            // libFuzzer's inputs live in their own allocation; so do these.
            const QByteArray copy(bytes.constData(), bytes.size());
            target.entry(reinterpret_cast<const uint8_t*>(copy.constData()), size_t(copy.size()));
        }
        std::printf("%s: %lld seeds\n", target.name, static_cast<long long>(files.size()));
    }
    return failed == 0 ? 0 : 1;
}
