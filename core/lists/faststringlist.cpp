#include "core/lists/faststringlist.h"

#include "core/ini/fastinifile_p.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>

namespace core {

namespace ini_detail {

QString DecodeLine(QByteArrayView raw)
{
    QString text = platform::Utf8ToText(raw);
    if (!raw.contains('\r') && !raw.contains('\n'))
        return text;
    // Drop the blank that follows every line break.
    qsizetype out = 0;
    const qsizetype n = text.size();
    QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        d[out++] = c;
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            d[out++] = d[++i];
        if ((c == u'\r' || c == u'\n') && i + 1 < n && d[i + 1] == u' ')
            ++i;
    }
    text.truncate(out);
    return text;
}

void AppendEncoded(QByteArray& out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains('\r') && !utf8.contains('\n')) {
        out.append(utf8);
        return;
    }
    out.reserve(out.size() + utf8.size() + 16);
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = utf8[i];
        out.append(c);
        if (c == '\r' && i + 1 < n && utf8[i + 1] == '\n')
            out.append(utf8[++i]);
        if (c == '\r' || c == '\n')
            out.append(' ');
    }
}

QByteArray EncodeLine(QStringView text)
{
    QByteArray out;
    AppendEncoded(out, text);
    return out;
}

} // namespace ini_detail

using namespace ini_detail;

TFastStringList::TFastStringList(bool SplitLines) : FSplitLines(SplitLines) {}

TFastStringList::~TFastStringList() = default;

void TFastStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TFastStringList::TLine TFastStringList::MakeLine(QByteArray raw, platform::TObject* AObject) const
{
    TLine line;
    line.eq = FSplitLines ? int(raw.indexOf('=')) : -1;
    line.text = std::move(raw);
    line.object = AObject;
    return line;
}

QByteArrayView TFastStringList::NameOf(const TLine& line) const
{
    if (line.eq < 0)
        return line.text;
    return QByteArrayView(line.text).first(line.eq);
}

QByteArrayView TFastStringList::ValueOf(const TLine& line) const
{
    if (line.eq < 0)
        return line.text;
    return QByteArrayView(line.text).sliced(line.eq + 1);
}

void TFastStringList::IndexLine(int Index)
{
    const QByteArrayView name = NameOf(FList[Index]);
    auto nameAt = std::upper_bound(FNameList.begin(), FNameList.end(), name,
                                   [this](QByteArrayView n, int i) {
                                       return CompareFolded(n, NameOf(FList[i])) < 0;
                                   });
    FNameList.insert(nameAt, Index);
    const QByteArrayView value = ValueOf(FList[Index]);
    auto valueAt = std::upper_bound(FValueList.begin(), FValueList.end(), value,
                                    [this](QByteArrayView v, int i) {
                                        return CompareFolded(v, ValueOf(FList[i])) < 0;
                                    });
    FValueList.insert(valueAt, Index);
}

void TFastStringList::UnindexLine(int Index)
{
    FNameList.erase(std::find(FNameList.begin(), FNameList.end(), Index));
    FValueList.erase(std::find(FValueList.begin(), FValueList.end(), Index));
}

int TFastStringList::AddLine(TLine line)
{
    Touched();
    FList.push_back(std::move(line));
    const int index = Count() - 1;
    IndexLine(index);
    return index;
}

int TFastStringList::Add(const QString& S)
{
    return AddObject(S, nullptr);
}

int TFastStringList::AddObject(const QString& S, platform::TObject* AObject)
{
    return AddLine(MakeLine(EncodeLine(S), AObject));
}

void TFastStringList::AddStrings(const TFastStringList& Strings)
{
    if (&Strings == this) {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            AddLine(MakeLine(FList[i].text, FList[i].object));
        return;
    }
    FList.reserve(FList.size() + Strings.FList.size());
    for (const TLine& line : Strings.FList)
        AddLine(MakeLine(line.text, line.object));
}

void TFastStringList::Assign(const TFastStringList& Source)
{
    if (&Source == this)
        return;
    Clear();
    Touched();
    FList.reserve(Source.FList.size());
    for (const TLine& line : Source.FList)
        FList.push_back(MakeLine(line.text, line.object));
    Reindex();
}

void TFastStringList::Clear()
{
    Touched();
    FList.clear();
    FNameList.clear();
    FValueList.clear();
}

void TFastStringList::Delete(int Index)
{
    CheckIndex(Index);
    Touched();
    UnindexLine(Index);
    FList.erase(FList.begin() + Index);
    for (int& i : FNameList)
        if (i > Index)
            --i;
    for (int& i : FValueList)
        if (i > Index)
            --i;
}

QString TFastStringList::GetStrings(int Index) const
{
    CheckIndex(Index);
    return DecodeLine(FList[Index].text);
}

void TFastStringList::SetStrings(int Index, const QString& S)
{
    CheckIndex(Index);
    Touched();
    UnindexLine(Index);
    platform::TObject* object = FList[Index].object;
    FList[Index] = MakeLine(EncodeLine(S), object);
    IndexLine(Index);
}

platform::TObject* TFastStringList::GetObjects(int Index) const
{
    CheckIndex(Index);
    return FList[Index].object;
}

void TFastStringList::SetObjects(int Index, platform::TObject* AObject)
{
    CheckIndex(Index);
    FList[Index].object = AObject;
}

QString TFastStringList::GetName(int Index) const
{
    CheckIndex(Index);
    return DecodeLine(NameOf(FList[Index]));
}

QString TFastStringList::GetValue(int Index) const
{
    CheckIndex(Index);
    const TLine& line = FList[Index];
    if (line.eq < 0)
        return QString();
    return DecodeLine(ValueOf(line));
}

void TFastStringList::AsStrings(platform::TStringList& Strings) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (const TLine& line : FList)
        Strings.Add(DecodeLine(line.text));
    Strings.EndUpdate();
}

int TFastStringList::IndexOf(QStringView S) const
{
    auto at = std::upper_bound(FValueList.begin(), FValueList.end(), S,
                               [this](QStringView s, int i) {
                                   return CompareFolded(ValueOf(FList[i]), s) > 0;
                               });
    if (at == FValueList.begin() || CompareFolded(ValueOf(FList[*(at - 1)]), S) != 0)
        return -1;
    return *(at - 1);
}

int TFastStringList::IndexOfName(QStringView Name) const
{
    auto at = std::upper_bound(FNameList.begin(), FNameList.end(), Name,
                               [this](QStringView s, int i) {
                                   return CompareFolded(NameOf(FList[i]), s) > 0;
                               });
    if (at == FNameList.begin() || CompareFolded(NameOf(FList[*(at - 1)]), Name) != 0)
        return -1;
    return *(at - 1);
}

QByteArrayView TFastStringList::RawLine(int Index) const
{
    CheckIndex(Index);
    return FList[Index].text;
}

bool TFastStringList::ValueEquals(int Index, QStringView Value) const
{
    CheckIndex(Index);
    const TLine& line = FList[Index];
    if (line.eq < 0)
        return Value.isEmpty();
    return EqualsExact(ValueOf(line), Value);
}

void TFastStringList::AppendUnindexed(QByteArray raw, platform::TObject* AObject)
{
    Touched();
    FList.push_back(MakeLine(std::move(raw), AObject));
}

void TFastStringList::AppendContinuationUnindexed(QByteArrayView raw)
{
    Touched();
    TLine& last = FList.back();
    last.text.reserve(last.text.size() + 2 + raw.size());
    last.text.append("\r\n", 2).append(raw);
    if (last.eq < 0 && FSplitLines)
        last.eq = int(last.text.indexOf('='));
}

void TFastStringList::Reindex()
{
    const int n = Count();
    FNameList.resize(n);
    FValueList.resize(n);
    for (int i = 0; i < n; ++i) {
        FNameList[i] = i;
        FValueList[i] = i;
    }
    std::stable_sort(FNameList.begin(), FNameList.end(), [this](int a, int b) {
        return CompareFolded(NameOf(FList[a]), NameOf(FList[b])) < 0;
    });
    std::stable_sort(FValueList.begin(), FValueList.end(), [this](int a, int b) {
        return CompareFolded(ValueOf(FList[a]), ValueOf(FList[b])) < 0;
    });
}

} // namespace core
