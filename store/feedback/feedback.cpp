/*
 * Answers callbacks from a forms module and a print manager by reading and writing forms data,
 * data streams, print profiles and field corrections. The callbacks that touch stored data ask
 * CurrentDBManager for the manager on each call and pass the work to the object it hands out, so
 * they keep no manager between calls. Values arrive as automation variants, are turned into
 * QString on the way in and back into variants on the way out. The callback methods are noexcept,
 * so an exception is logged and turned into a false or failing result where the signature has one.
 * The print window's placement is the one piece of state held here.
 */
#include "store/feedback/feedback.h"

#include "core/base/automation.h"
#include "core/files/applog.h"
#include "core/text/textutils.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"
#include "store/diagnostics.h"
#include "store/services/appservices.h"

namespace store {

namespace {

using interfaces::TAutoVariant;
using interfaces::WordBool;

QString Text(const TAutoVariant& Value)
{
    return platform::VarToStr(core::AutoToVariant(Value));
}

// Stores Value in the caller's variant (which may be missing).
void Answer(TAutoVariant* Data, const platform::Variant& Value)
{
    if (Data)
        core::VariantToAuto(Value, *Data);
}

QString FromWide(interfaces::TWideStr Text)
{
    // The holder releases the string when the function ends, after the returned QString has been
    // built from it. The caller must not use or free Text afterwards.
    interfaces::WideStrHolder holder(Text); // handed over: freed here
    return platform::FromWideStr(Text);
}

// Deletes the first element of that name with its content, when its closing tag
// follows the opening one.
void RemoveXMLElements(QString& Xml, const QString& Name)
{
    // The opening tag is matched exactly, so an element with attributes, such as <DTF a="1">, is
    // not found and stays in the text.
    const QString open = u'<' + Name + u'>';
    const QString close = QStringLiteral("</") + Name + u'>';
    const qsizetype start = Xml.indexOf(open);
    if (start < 0)
        return;
    const qsizetype end = Xml.indexOf(close, start + open.size());
    if (end < 0)
        return;
    // The length runs from the start of the opening tag to the end of the closing one. In
    // a<DTF>x</DTF>b start is 1, end is 7 and the closing tag has 6 characters, so 12 are removed
    // and ab remains.
    Xml.remove(start, end + close.size() - start);
}

} // namespace

// --- Forms-module manager -------------------------------------------------------------

WordBool TVovuVOZOviagerFeedBack::LoadData(const TAutoVariant& Path, TAutoVariant* Data) noexcept
{
    try {
        // Cleared before anything can fail, so a false answer from the early returns below comes
        // with an empty variant and not with the caller's old value.
        AutoVariantClear(Data);
        core::WriteToLogFile(QStringLiteral("TVovuVOZOviagerFeedBack.LoadData"));
        const auto manager = CurrentDBManager();
        if (!manager)
            return interfaces::WordFalse;
        bool result = false;
        if (const auto list = manager->GetFormsListData()) {
            Answer(Data, list->GetAsString(Text(Path)));
            result = true;
        }
        // The log shows true as -1 and false as 0. False at this point means that the manager had
        // no forms list.
        core::WriteToLogFile(QStringLiteral("TVovuVOZOviagerFeedBack.LoadData End. Result=")
                             + QString::number(result ? -1 : 0));
        return interfaces::ToWordBool(result);
    } catch (...) {
        platform::LogCurrentException(lcStore(), "TVovuVOZOviagerFeedBack.LoadData");
        // Cleared again because the exception may come after Answer has filled the variant, for
        // example from the closing log call.
        AutoVariantClear(Data);
        return interfaces::WordFalse;
    }
}

WordBool TVovuVOZOviagerFeedBack::SaveData(const TAutoVariant& Path, const TAutoVariant& Data) noexcept
{
    try {
        const auto manager = CurrentDBManager();
        const auto list = manager ? manager->GetFormsListData() : nullptr;
        if (!list)
            return interfaces::WordFalse;
        list->SetAsString(Text(Path), Text(Data));
        return interfaces::WordTrue;
    } catch (...) {
        // No exception crosses the contract: the failure is logged and answers false,
        // which the manager does not use.
        platform::LogCurrentException(lcStore(), "TVovuVOZOviagerFeedBack.SaveData");
        // This second log entry converts Path again, which may be the very step that failed. An
        // exception leaving this handler would end the program, as the method is noexcept, hence
        // the guard around it.
        platform::LogNeverThrow(lcStore(), "logging a failed save", [&] {
            core::WriteToLogFileFmt(QStringLiteral("TVovuVOZOviagerFeedBack.SaveData(Path:%s)"),
                                    {core::AutoToVariant(Path)});
        });
        return interfaces::WordFalse;
    }
}

void TVovuVOZOviagerFeedBack::SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream,
                                             const TAutoVariant& ADataArea) noexcept
{
    if (!ADataStream)
        return;
    // The method returns nothing, so a failure shows only in the log. Without a manager or a
    // matching file the stream's two getters are not called, and no string is taken over from it.
    platform::LogNeverThrow(lcStore(), "TVovuVOZOviagerFeedBack.SaveDataStream", [&] {
        const auto manager = CurrentDBManager();
        const auto file = manager ? manager->GetDataStreamFile(Text(ADataArea)) : nullptr;
        if (file)
            file->SetAsString(FromWide(ADataStream->GetDataStreamSymbol()), FromWide(ADataStream->GetDataStream()));
    });
}

// --- Print manager ---------------------------------------------------------------------

TPrintWindowPlacement& PrintWindowPlacement()
{
    static TPrintWindowPlacement placement;
    return placement;
}

WordBool TPrintManagerFeedBack::LoadData(const TAutoVariant& DataID, int32_t DataType, TAutoVariant* Data) noexcept
{
    try {
        AutoVariantClear(Data);
        const auto manager = CurrentDBManager();
        if (!manager)
            return interfaces::WordFalse;
        const QString id = Text(DataID);
        // Field corrections belong to the forms parameters and not to a user, so they are handled
        // before the profile is fetched. The answer is true even without parameters; Data is then
        // left empty.
        if (DataType == interfaces::dtt_FormulFieldsCorrect) {
            if (const auto params = manager->GetFormsParams())
                Answer(Data, params->GetCorrectsFields(id));
            return interfaces::WordTrue;
        }
        // Relies on the numeric order of the dtt_ constants. The check also keeps unknown types
        // out of the switch below, whose default branch would answer them with the window
        // placement.
        if (DataType < interfaces::dtt_PrinterProfile || DataType > interfaces::dtt_WindowParam)
            return interfaces::WordFalse;
        // The profile is required for every type that gets this far, so a request for the window
        // placement also answers false without one, although the placement is not read from it.
        const auto profile = manager->GetUserProfile(GetCurrentUserID());
        if (!profile)
            return interfaces::WordFalse;
        switch (DataType) {
        case interfaces::dtt_PrinterProfile:
            Answer(Data, profile->GetPrinterProfile(id));
            break;
        case interfaces::dtt_FormulPrintSetup:
            Answer(Data, profile->GetFormulPrintSetup(id));
            break;
        default: {
            const TPrintWindowPlacement& p = PrintWindowPlacement();
            // A width of zero or less counts as no placement: Data stays empty and the answer is
            // still true. Otherwise the text reads, for example,
            // left=10,top=20,width=800,height=600,state=0 before it is encoded.
            if (p.width > 0) {
                const QString text = QStringLiteral("left=%1,top=%2,width=%3,height=%4,state=%5")
                                         .arg(p.left)
                                         .arg(p.top)
                                         .arg(p.width)
                                         .arg(p.height)
                                         .arg(p.state);
                // An 8-bit text in the design: its hexadecimal digits are ASCII.
                Answer(Data, QString::fromLatin1(core::StrToUTF8Hex(text)));
            }
            break;
        }
        }
        return interfaces::WordTrue;
    } catch (...) {
        platform::LogCurrentException(lcStore(), "TPrintManagerFeedBack.LoadData");
        AutoVariantClear(Data);
        return interfaces::WordFalse;
    }
}

WordBool TPrintManagerFeedBack::SaveData(const TAutoVariant& DataID, int32_t DataType,
                                         const TAutoVariant& Data) noexcept
{
    try {
        const auto manager = CurrentDBManager();
        if (!manager)
            return interfaces::WordFalse;
        const QString id = Text(DataID);
        // True means that the object receiving the value existed and the setter returned. The
        // window placement cannot be saved this way: its type falls to the default branch and
        // answers false.
        switch (DataType) {
        case interfaces::dtt_PrinterProfile:
        case interfaces::dtt_FormulPrintSetup:
            if (const auto profile = manager->GetUserProfile(GetCurrentUserID())) {
                if (DataType == interfaces::dtt_PrinterProfile)
                    profile->SetPrinterProfile(id, Text(Data));
                else
                    profile->SetFormulPrintSetup(id, Text(Data));
                return interfaces::WordTrue;
            }
            return interfaces::WordFalse;
        case interfaces::dtt_FormulFieldsCorrect:
            if (const auto params = manager->GetFormsParams()) {
                params->SetCorrectsFields(id, Text(Data));
                return interfaces::WordTrue;
            }
            return interfaces::WordFalse;
        default:
            return interfaces::WordFalse;
        }
    } catch (...) {
        platform::LogCurrentException(lcStore(), "TPrintManagerFeedBack.SaveData");
        return interfaces::WordFalse;
    }
}

// Deleting is lenient: a missing manager, profile or parameters object and an unknown type all
// give S_OK with nothing deleted. Only an exception gives E_FAIL.
interfaces::HRESULT TPrintManagerFeedBack::DeleteData(const TAutoVariant& DataID, int32_t DataType) noexcept
{
    try {
        const auto manager = CurrentDBManager();
        if (!manager)
            return platform::S_OK;
        const QString id = Text(DataID);
        if (DataType == interfaces::dtt_PrinterProfile || DataType == interfaces::dtt_FormulPrintSetup) {
            if (const auto profile = manager->GetUserProfile(GetCurrentUserID())) {
                if (DataType == interfaces::dtt_PrinterProfile)
                    profile->PrinterProfileDelete(id);
                else
                    profile->FormulPrintSetupDelete(id);
            }
        } else if (DataType == interfaces::dtt_FormulFieldsCorrect) {
            if (const auto params = manager->GetFormsParams())
                params->CorrectFieldsDelete(id);
        }
        return platform::S_OK;
    } catch (...) {
        platform::LogCurrentException(lcStore(), "TPrintManagerFeedBack.DeleteData");
        return platform::E_FAIL;
    }
}

interfaces::HRESULT TPrintManagerFeedBack::RegisterFormDefinition(interfaces::IMain_ver1_0* Main,
                                                                  const TAutoVariant& Symbol) noexcept
{
    try {
        const interfaces::TFormDefinitionXmlSource source = platform::Service<interfaces::FormDefinitionXmlService>();
        // The service may be an empty function; the text is then empty and the registration below
        // is skipped, with S_OK as the result.
        const QString xml = source ? source(Text(Symbol)) : QString();
        // The program carries no definitions as resources: without a definition there
        // is nothing to register.
        if (!xml.isEmpty() && Main) {
            // The holder is a named local so that the variant outlives the call that reads it.
            const core::TAutoVariantHolder data(platform::Variant(PrepareFormDefinitionForPrint(xml)));
            Main->RegisterFormsDefinitionsFromData(data.Get());
        }
        return platform::S_OK;
    } catch (...) {
        platform::LogCurrentException(lcStore(), "TPrintManagerFeedBack.RegisterFormDefinition");
        return platform::E_FAIL;
    }
}

// The WordBool argument is not written, so whatever the caller put there stands.
interfaces::HRESULT TPrintManagerFeedBack::PrintWindowCloseQuery(interfaces::IPrintWindow_ver1_0*,
                                                                 interfaces::WordBool*) noexcept
{
    return platform::S_OK;
}

interfaces::HRESULT TPrintManagerFeedBack::PrintWindowClose(interfaces::IPrintWindow_ver1_0*) noexcept
{
    return platform::S_OK;
}

// Works on a copy of Xml and edits it as plain text without parsing, so the steps depend on the
// exact spelling of the tags and on their order.
QString PrepareFormDefinitionForPrint(const QString& Xml)
{
    QString text = Xml;
    for (const QString& name : {QStringLiteral("DTF"), QStringLiteral("DTC"), QStringLiteral("DATASECTIONS")})
        RemoveXMLElements(text, name);
    // Moves the end of GRAPHICS in front of DP: <GRAPHICS>a<DP>b</DP></GRAPHICS> becomes
    // <GRAPHICS>a</GRAPHICS><DP>b</DP>. The old closing tags must go first, as the reverse order
    // would delete the ones just inserted. Each <DP> gets a closing tag before it, and a text
    // without <DP> ends up with none.
    text.remove(QStringLiteral("</GRAPHICS>"));
    text.replace(QStringLiteral("<DP>"), QStringLiteral("</GRAPHICS><DP>"));
    // Halves doubled quotes at the edges of an element's content: <A>""x""</A> becomes <A>"x"</A>.
    // Doubled quotes inside the content are kept.
    text.replace(QStringLiteral(">\"\""), QStringLiteral(">\""));
    text.replace(QStringLiteral("\"\"<"), QStringLiteral("\"<"));
    // Only the first line break is dropped; later ones stay.
    const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        text.remove(crlf, 2);
    return text;
}

} // namespace store
