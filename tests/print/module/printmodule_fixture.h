#pragma once
// Shared by the tests of the form-filling interface: definition texts the form model
// reads, a client call-back that records what it is asked and can answer with a
// definition, and small helpers over the automation types.
#include "core/base/automation.h"
#include "core/base/interfacedobject.h"
#include "abi/printmodule.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"
#include "print/module/formsets.h"
#include "print/module/mainobject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace pmtest {

// One definition the model loads: a page and the fields named (SF text fields, and
// "DATA" as a date field when listed). Empty attributes are left out.
inline QString Definition(const QString& Symbol, const QString& Version, const QStringList& Fields = {},
                          const QString& Tag = QStringLiteral("FDEF"))
{
    QString text = u'<' + Tag;
    if (!Symbol.isNull())
        text += QStringLiteral(" SYMBOL=\"%1\"").arg(Symbol);
    if (!Version.isNull())
        text += QStringLiteral(" VERSION=\"%1\"").arg(Version);
    text += QStringLiteral("><C>\"Formularz %1\"</C><GRAPH><PD ID=\"1\"><R>0,0,21000,29700</R></PD><FIELDSDEF>")
                .arg(Symbol);
    int id = 100;
    for (const QString& field : Fields) {
        if (field == u"DATA")
            text += QStringLiteral("<DF ID=\"%1\"><S>%2</S></DF>").arg(id++).arg(field);
        else
            text += QStringLiteral("<SF ID=\"%1\"><S>%2</S></SF>").arg(id++).arg(field);
    }
    text += QStringLiteral("</FIELDSDEF></GRAPH></") + Tag + u'>';
    return text;
}

inline QString VariantText(const interfaces::TAutoVariant& Value)
{
    return platform::VarToStr(core::AutoToVariant(Value));
}

// The error lines of an object of the interface, its own only.
inline QStringList ErrorLines(core::TTarn2MainObjectNOCOM& Object)
{
    QStringList lines;
    for (int i = 0; i < Object.Errors().Count(); ++i)
        lines << Object.Errors().Strings(i);
    return lines;
}

// The client's call-back: records the symbols asked for and answers with the text
// Definitions gives for a symbol (nothing when it gives an empty text).
class TRecordingFeedBack : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainEvents_v1_1>
{
public:
    interfaces::WordBool LoadData(const interfaces::TAutoVariant&, int32_t,
                                  interfaces::TAutoVariant* Data) noexcept override
    {
        AutoVariantClear(Data);
        return interfaces::WordFalse;
    }
    interfaces::WordBool SaveData(const interfaces::TAutoVariant&, int32_t,
                                  const interfaces::TAutoVariant&) noexcept override
    {
        return interfaces::WordFalse;
    }
    interfaces::HRESULT DeleteData(const interfaces::TAutoVariant&, int32_t) noexcept override { return 0; }
    interfaces::HRESULT RegisterFormDefinition(interfaces::IMain_ver1_0* Main,
                                               const interfaces::TAutoVariant& Symbol) noexcept override
    {
        const QString symbol = VariantText(Symbol);
        Asked << symbol;
        if (Status != interfaces::S_OK)
            return Status;
        const QString text = Definitions ? Definitions(symbol) : QString();
        if (!text.isEmpty() && Main) {
            const core::TAutoVariantHolder data{platform::Variant(text)};
            Main->RegisterFormsDefinitionsFromData(data.Get());
        }
        return interfaces::S_OK;
    }
    interfaces::HRESULT PrintWindowCloseQuery(interfaces::IPrintWindow_ver1_0*, interfaces::WordBool*) noexcept override
    {
        return 0;
    }
    interfaces::HRESULT PrintWindowClose(interfaces::IPrintWindow_ver1_0*) noexcept override { return 0; }

    QStringList Asked;
    std::function<QString(const QString&)> Definitions;
    interfaces::HRESULT Status = interfaces::S_OK;
};

inline interfaces::IInterface* AsCallBack(TRecordingFeedBack* FeedBack)
{
    return static_cast<interfaces::IMainEvents_v1_1*>(FeedBack);
}

// The main object of a version through its export, with one reference.
inline platform::IntfPtr<interfaces::IInterface> MainFromExport(interfaces::TPrintModuleExport Export,
                                                                interfaces::IInterface* FeedBack)
{
    interfaces::IInterface* raw = nullptr;
    Export(FeedBack, &raw);
    return platform::IntfPtr<interfaces::IInterface>::Adopt(raw);
}

template <class Main>
int32_t Register(Main& Object, const QString& Text)
{
    const core::TAutoVariantHolder data{platform::Variant(Text)};
    return Object.RegisterFormsDefinitionsFromData(data.Get());
}

} // namespace pmtest
