// A simple data text (or an exchange text) from a file, converted into the exchange
// text: a conversion either fails with its message or gives a text whose first
// section is a document section carrying the whole caption (on one line) and the
// exchange header lines. The caption is the file's name: the input's part before its
// first NUL, when it has one.
#include "fuzz_support.h"

#include "app/exchange/exchangetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString caption =
        nul >= 0 ? QString::fromUtf8(bytes.left(nul)) : QStringLiteral("dane, \"klienta\" SYM=X.txt");
    const QString text = app::DecodeImportFile(nul >= 0 ? bytes.mid(nul + 1) : bytes);
    QString converted, error;
    if (!app::ConvertSimpleTextToExchange(text, caption, converted, error, [] { return QStringLiteral("{ID}"); })) {
        FUZZ_CHECK(error == QStringLiteral("Dane ") + caption + QStringLiteral(" nie są danymi dla formularza."));
        return 0;
    }
    if (converted == text)
        return 0;
    QString oneLine = caption;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    oneLine.replace(u'\r', u' ');
    oneLine.replace(u'\n', u' ');
    app::TExchangeIni ini;
    ini.SetText(converted);
    FUZZ_CHECK(!ini.Sections().isEmpty());
    const QString section = ini.Sections().front();
    FUZZ_CHECK(app::IsDocumentSectionName(section));
    const QStringList items = app::ExchangeSplitCommaText(section);
    FUZZ_CHECK(app::ExchangeItem(items, u"CAPT") == oneLine);
    FUZZ_CHECK(app::ExchangeItem(items, u"ID") == QStringLiteral("{ID}"));
    FUZZ_CHECK(ini.ReadString(section, QStringLiteral("#DateFormat")) == QStringLiteral("yyyy-MM-dd"));
    return 0;
}
