// The module's sub-field table: any text is kept as given, and the sub-fields of every
// field it names are read (a value that is no number raises EConvertError only).
#include "fuzz_support.h"

#include "modules/queries/subfields.h"
#include "platform/runtime/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    const modules::TSubfieldTable table(text);
    FUZZ_CHECK(table.SameText(text));
    QList<uint16_t> fields{0, 1};
    for (const QString& line : text.split(u'\n')) {
        bool ok = false;
        const uint16_t field = line.section(u'=', 0, 0).trimmed().toUShort(&ok);
        if (ok && fields.size() < 200)
            fields << field;
    }
    for (uint16_t field : fields) {
        try {
            (void)table.Subfields(field);
        } catch (const platform::EConvertError&) { }
    }
    const modules::TSubfieldTable again(table.Text());
    FUZZ_CHECK(again.Text() == table.Text());
    return 0;
}
