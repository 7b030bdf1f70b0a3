// The form definition of a module: the FDEF text in the adapter's dialect, made of the
// form's identity, one PAGEDEF per page from the page conversion, the data sections,
// the data-field definitions, the correction sets and the page lists.

#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/text.h"

#include <QStringList>
#include <algorithm>
#include <unordered_set>
#include <vector>

namespace modules {

namespace {

// A value of the header: through Windows-1250 and escaped like every other value.
QString AnsiValue(const QString& Text)
{
    return QuoteToXML(platform::EncodeCp1250(Text));
}

// A separator character as text; a module that gives none writes nothing rather than
// a NUL character, which no XML reader accepts.
QString CharText(QChar C)
{
    return C.isNull() ? QString() : QString(C);
}

// "<tag>value</tag>", or with the value between double quotes.
QString Element(const char16_t* Tag, const QString& Value, bool Quoted)
{
    const QString tag = QString::fromUtf16(Tag);
    const QString quote = Quoted ? QStringLiteral("\"") : QString();
    return u'<' + tag + u'>' + quote + Value + quote + QStringLiteral("</") + tag + u'>';
}

bool IsVKD2(interfaces::TMode Mode)
{
    return Mode == f3m_VKD2 || Mode == f3m_VKD2Res;
}

bool IsVKD5(interfaces::TMode Mode)
{
    return Mode == f3m_VKD5 || Mode == f3m_VKD5Res;
}

// The list element of the page lists: quoted as a whole except in the VKD2 dialects.
QString PageList(const char16_t* Tag, const QString& Items, interfaces::TMode Mode)
{
    return Element(Tag, Items, !IsVKD2(Mode));
}

} // namespace

void TTecla3DLL::SaveToStrings(platform::TStringList& S, bool SaveRes)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // 1.
    const QString& cached = FXML[SaveRes ? 1 : 0];
    if (!cached.isEmpty()) {
        S.SetText(cached);
        return;
    }
    MakeDefinition(SaveRes);
    // The lines added give back the kept text as the list's text.
    for (const QString& line : SplitDefinitionLines(cached))
        S.Add(line);
}

void TTecla3DLL::MakeDefinition(bool SaveRes)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // 2. Identifiers start afresh, but above those of the pages the cache already holds:
    // their texts come as they are and must not share an ID with a page definition.
    LoadDefParams();
    FID = XMLStron()->LastID();
    const TMode mode = GetMode();
    // 3.
    int32_t v = GetFormulVersion();
    if (v > 10000)
        v -= 10000;
    int32_t test = 0;
    if (v < 0) {
        test = 1;
        v = -v;
    }
    const QString version = QString::number(v);

    TDefinitionLines D;
    D.Add(QLatin1StringView("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root>"));
    // 4.
    D.Add(QStringLiteral("<FDEF SYMBOL=\"") + AnsiValue(GetFormulSymbol()) + QStringLiteral("\" VERSION=\"TECLA3\">"));
    // 5.
    if (mode == f3m_VKD4) {
        D.Add(Element(u"VI", version, false));
        D.Add(Element(u"T", AnsiValue(GetFormulCaption()), false));
        D.Add(Element(u"ST", AnsiValue(GetFormulShortCaption()), false));
        D.Add(QStringLiteral("<FF>"));
        D.Add(Element(u"T", AnsiValue(GetFormulFamilyCaption()), false));
        D.Add(Element(u"S", AnsiValue(GetFormulFamilySymbol()), false));
        D.Add(QStringLiteral("</FF>"));
    } else {
        D.Add(Element(u"DC", AnsiValue(CharText(GetSeparatorDec())), true));
        D.Add(Element(u"TC", AnsiValue(CharText(GetSeparatorTh())), true));
        if (IsVKD5(mode)) {
            D.Add(Element(u"DTF", AnsiValue(GetFormatDaty()), true));
            D.Add(Element(u"DTC", AnsiValue(CharText(GetSeparatorDaty())), true));
        }
        D.Add(Element(u"C", AnsiValue(GetFormulCaption()), true));
        D.Add(Element(u"SC", AnsiValue(GetFormulShortCaption()), true));
        D.Add(Element(u"FFSC", AnsiValue(GetFormulFamilyCaption()), true));
        D.Add(Element(u"FFS", AnsiValue(GetFormulFamilySymbol()), true));
        D.Add(Element(u"FV", version, true));
        if (IsVKD5(mode))
            D.Add(Element(u"TV", QString::number(test), false));
    }
    // 6.
    D.Add(QStringLiteral("<GRAPHICS>"));
    // 7.
    const int32_t pages = PageCount(false);
    std::vector<int32_t> pageIDs(size_t(std::max(pages, 0)) + 1, 0);
    QStringList dp;
    for (int32_t p = 1; p <= pages; ++p) {
        const int32_t id = NextID();
        D.Add(QStringLiteral("<PAGEDEF ID=\"%1\">").arg(id));
        const core::TPoint margins = GetDefaultPrintMargins(p, false);
        D.Add(QStringLiteral("<M>%1,%2</M>").arg(int64_t(margins.X) * 10).arg(int64_t(margins.Y) * 10));
        const core::TPoint dual = GetDefaultPrintMargins(p, true);
        D.Add(QStringLiteral("<MDM>%1,%2</MDM>").arg(int64_t(dual.X) * 10).arg(int64_t(dual.Y) * 10));
        if (const int32_t turn = GetPageOrientation(p); turn != 0)
            D.Add(QStringLiteral("<RA>%1</RA>").arg(turn));
        D.Add(PageToXML(*this, p, SaveRes));
        D.Add(QStringLiteral("</PAGEDEF>"));
        dp.append(QStringLiteral("\"%1,%2\"").arg(id).arg(p));
        pageIDs[size_t(p)] = id;
    }
    // 8.
    if (!IsVKD2(mode))
        D.Add(QStringLiteral("</GRAPHICS>"));
    // 9.
    if (IsVKD5(mode) && FListaSekcjiFormularza.Count() > 0) {
        D.Add(QStringLiteral("<DATASECTIONS>"));
        for (int i = 0; i < FListaSekcjiFormularza.Count(); ++i) {
            D.Add(QStringLiteral("<DS ID=\"S%1\">\"").arg(i + 1) + AnsiValue(FListaSekcjiFormularza.Strings(i))
                  + QStringLiteral("\"</DS>"));
        }
        D.Add(QStringLiteral("</DATASECTIONS>"));
    }
    // 10.
    D.Add(QStringLiteral("<FIELDSDEF>"));
    if (mode == f3m_VKD4)
        D.Add(QStringLiteral("<DFP><FS><D>,</D><T>.</T></FS></DFP>"));
    // The definitions of the pages written here (listaDataField also lists those of
    // conversions in an earlier dialect or of an earlier module file).
    for (int32_t p = 1; p <= pages; ++p) {
        const auto held = FPageFields.find(p);
        if (held == FPageFields.end())
            continue;
        for (const auto& object : held->second->Fields)
            if (auto* field = dynamic_cast<TTecla3DataField*>(object.get()))
                field->SaveToStrings(D, SaveRes);
    }
    D.Add(QStringLiteral("</FIELDSDEF>"));
    // 11.
    platform::TStringList corrections;
    SaveFieldsCorrect(corrections);
    for (int i = 0; i < corrections.Count(); ++i)
        D.Add(corrections.Strings(i));
    // 12.
    if (IsVKD2(mode))
        D.Add(QStringLiteral("</GRAPHICS>"));
    // 13.
    D.Add(PageList(u"DP", dp.join(u','), mode));
    // 14.
    QStringList dpl;
    uint16_t p1 = 0;
    uint16_t p2 = 0;
    const auto idOf = [&](uint16_t page) -> QString {
        if (page == 0 || pages <= 0)
            return QString();
        return QString::number(pageIDs[size_t(std::min<int32_t>(page, pages))]);
    };
    for (int32_t n = 1; DajPareStrony(n, p1, p2); ++n)
        dpl.append(QStringLiteral("\"%1=%2,%3\"").arg(n).arg(idOf(p1), idOf(p2)));
    if (!dpl.isEmpty())
        D.Add(PageList(u"DPL", dpl.join(u','), mode));
    // 15.
    D.Add(QLatin1StringView("</FDEF>"));
    D.Add(QLatin1StringView("</root>"));
    // 16. Nothing is kept or handed out when a step above failed.
    FXML[SaveRes ? 1 : 0] = D.TakeText();
}

platform::IntfPtr<IXMLMem> TTecla3DLL::XMLStron()
{
    if (!FXMLStron)
        FXMLStron =
            platform::IntfPtr<platform::IInterface>(SharedPageCache(GetMode(), GetFormulSymbol(), GetFormulVersion()));
    // The adapter holds only caches of this kind there.
    return platform::IntfPtr<IXMLMem>(static_cast<IXMLMem*>(FXMLStron.Get()));
}

void TTecla3DLL::DropPageCache()
{
    FXMLStron.Reset();
    FPageFields.clear();
}

std::shared_ptr<TCachedPageFields> TTecla3DLL::KeepPageFields(int32_t PageNum, int FirstField)
{
    auto set = std::make_shared<TCachedPageFields>();
    std::unordered_set<const platform::TObject*> added;
    for (int i = std::max(FirstField, 0); i < listaDataField.Count(); ++i) {
        set->Fields.emplace_back(listaDataField.Objects(i));
        added.insert(listaDataField.Objects(i));
    }
    for (int i = 0; i < listaDataField_sort.Count(); ++i)
        if (added.contains(listaDataField_sort.Objects(i)))
            set->SortedKeys.emplace_back(listaDataField_sort.Strings(i), listaDataField_sort.Objects(i));
    set->LastID = FID;
    FSharedPageFields.push_back(set);
    FPageFields[PageNum] = set;
    return set;
}

void TTecla3DLL::TakePageFields(int32_t PageNum, const std::shared_ptr<TCachedPageFields>& Fields)
{
    if (!Fields)
        return;
    FID = std::max(FID, Fields->LastID);
    std::shared_ptr<TCachedPageFields>& held = FPageFields[PageNum];
    if (held == Fields)
        return;
    held = Fields;
    if (std::find(FSharedPageFields.begin(), FSharedPageFields.end(), Fields) != FSharedPageFields.end())
        return;
    FSharedPageFields.push_back(Fields);
    for (const auto& field : Fields->Fields)
        listaDataField.AddObject(QString(), field.get());
    for (const auto& [key, field] : Fields->SortedKeys)
        listaDataField_sort.AddObject(key, field);
}

void TTecla3DLL::ForgetConvertedPages()
{
    FXML = {};
    DropPageCache();
    std::unordered_set<const platform::TObject*> shared;
    for (const auto& set : FSharedPageFields)
        for (const auto& field : set->Fields)
            shared.insert(field.get());
    for (int i = listaDataField.Count() - 1; i >= 0; --i)
        if (!shared.contains(listaDataField.Objects(i)))
            delete listaDataField.Objects(i);
    listaDataField.Clear();
    listaDataField_sort.Clear();
    FSharedPageFields.clear();
}

QString TTecla3DLL::GetXML()
{
    return DefinitionText(true);
}

QString TTecla3DLL::GetXMLUseRes()
{
    return DefinitionText(false);
}

QString TTecla3DLL::DefinitionText(bool SaveRes)
{
    // The finished text is what a list filled from it would give back.
    if (const QString& cached = FXML[SaveRes ? 1 : 0]; !cached.isEmpty())
        return cached;
    MakeDefinition(SaveRes);
    return FXML[SaveRes ? 1 : 0];
}

} // namespace modules
