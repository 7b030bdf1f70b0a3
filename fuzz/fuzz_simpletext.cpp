// A simple data text (or an exchange text) from a file, converted into the exchange
// text: a conversion either fails with its message or gives a text whose first
// section carries the whole caption and one line per field line.
#include "fuzz_support.h"

#include "app/exchange/exchangetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = app::DecodeImportFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString caption = QStringLiteral("dane, \"klienta\" SYM=X.txt");
    QString converted, error;
    if (!app::ConvertSimpleTextToExchange(text, caption, converted, error, [] { return QStringLiteral("{ID}"); })) {
        FUZZ_CHECK(error == QStringLiteral("Dane ") + caption + QStringLiteral(" nie są danymi dla formularza."));
        return 0;
    }
    if (converted == text)
        return 0;
    app::TExchangeIni ini;
    ini.SetText(converted);
    FUZZ_CHECK(!ini.Sections().isEmpty());
    const QStringList items = app::ExchangeSplitCommaText(ini.Sections().front());
    FUZZ_CHECK(app::ExchangeItem(items, u"CAPT") == caption);
    FUZZ_CHECK(app::ExchangeItem(items, u"ID") == QStringLiteral("{ID}"));
    return 0;
}
