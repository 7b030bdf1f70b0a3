// Field-position correction files (.KOR): any bytes read as the module's file.
#include "fuzz_support.h"

#include "modules/correction/fieldscorrect.h"
#include "platform/runtime/stringlist.h"

#include <QFile>
#include <QTemporaryDir>

// The lines read are dropped unchecked: past the file's opening, a run fails only if reading
// crashes, hangs or throws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"FORM1.KOR"_qs);
    {
        // Truncate drops the previous run's bytes, as the static folder keeps the file; leaving
        // this block closes it, flushing the buffer before the read.
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    for (const QString& symbol : {u"Form-1"_qs, u"PDR-1"_qs}) {
        platform::TStringList lines;
        modules::AppendFieldsCorrect(path, symbol, lines);
    }
    return 0;
}
