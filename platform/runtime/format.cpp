/*
 * Expands a format in one left-to-right pass: plain characters are copied, and each directive
 * except "%%" consumes the next argument in order. Arguments left over at the end are ignored.
 */
#include "platform/runtime/format.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"

namespace platform {

namespace {

[[noreturn]] void RaiseFormatError(const QString& format)
{
    // The format goes in through a single arg() call, so percent signs inside it are not expanded
    // again.
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

QString Format(const QString& format, std::initializer_list<Variant> args)
{
    QString result;
    result.reserve(format.size());
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            result += c;
            continue;
        }
        // Steps onto the directive letter; a lone "%" at the end has none and raises.
        if (++i >= format.size())
            RaiseFormatError(format);
        const char16_t directive = format[i].toLower().unicode();
        if (directive == u'%') {
            result += u'%';
            continue;
        }
        if (next == args.end())
            RaiseFormatError(format);
        const Variant& arg = *next++;
        switch (directive) {
        case u's':
            result += VarToStr(arg);
            break;
        case u'd':
            // A Boolean is refused here, although "%s" accepts it.
            if (!VarIsOrdinal(arg) || VarType(arg) == varBoolean)
                RaiseFormatError(format);
            result += IntToStr(arg.AsInt64());
            break;
        default:
            RaiseFormatError(format);
        }
    }
    return result;
}

} // namespace platform
