#include "platform/os/codepage.h"

#include "platform/runtime/text.h"

#include <QByteArray>
#include <cerrno>
#include <iconv.h>

namespace platform {

QString DecodeCodePage(QByteArrayView bytes, int32_t codePage)
{
    if (codePage == 0 || codePage == 1250)
        return DecodeCp1250(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return DecodeCp1250(bytes);
    QByteArray out(bytes.size() * 4 + 8, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    QString text;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte the code page lacks becomes "?", as the system converter does.
        ++in;
        --inLeft;
        if (outLeft >= 2) {
            *outPtr++ = '?';
            *outPtr++ = 0;
            outLeft -= 2;
        }
    }
    iconv_close(cd);
    const auto units = (out.size() - qsizetype(outLeft)) / 2;
    text = QString(reinterpret_cast<const QChar*>(out.constData()), units);
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace platform
