#include "store/feedback/feedback.h"

#include "core/files/applog.h"
#include "core/text/textutils.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"
#include "store/services/appservices.h"

namespace store {

namespace {

QString Text(const platform::Variant& Value)
{
    return platform::VarToStr(Value);
}

QString FromWide(interfaces::TWideStr Text)
{
    interfaces::WideStrHolder holder(Text); // handed over: freed here
    return platform::FromWideStr(Text);
}

// Deletes the first element of that name with its content, when its closing tag
// follows the opening one.
void RemoveXMLElements(QString& Xml, const QString& Name)
{
    const QString open = u'<' + Name + u'>';
    const QString close = QStringLiteral("</") + Name + u'>';
    const qsizetype start = Xml.indexOf(open);
    if (start < 0)
        return;
    const qsizetype end = Xml.indexOf(close, start + open.size());
    if (end < 0)
        return;
    Xml.remove(start, end + close.size() - start);
}

} // namespace

// --- Forms-module manager -------------------------------------------------------------

bool TVovuVOZOviagerFeedBack::LoadData(const platform::Variant& Path, platform::Variant& Data)
{
    Data.Clear();
    core::WriteToLogFile(QStringLiteral("TVovuVOZOviagerFeedBack.LoadData"));
    const auto manager = CurrentDBManager();
    if (!manager)
        return false;
    bool result = false;
    if (const auto list = manager->GetFormsListData()) {
        Data = list->GetAsString(Text(Path));
        result = true;
    }
    core::WriteToLogFile(QStringLiteral("TVovuVOZOviagerFeedBack.LoadData End. Result=")
                         + QString::number(result ? -1 : 0));
    return result;
}

bool TVovuVOZOviagerFeedBack::SaveData(const platform::Variant& Path, const platform::Variant& Data)
{
    try {
        const auto manager = CurrentDBManager();
        const auto list = manager ? manager->GetFormsListData() : nullptr;
        if (!list)
            return false;
        list->SetAsString(Text(Path), Text(Data));
        return true;
    } catch (...) {
        core::WriteToLogFileFmt(QStringLiteral("TVovuVOZOviagerFeedBack.SaveData(Path:%s)"), {Path});
        throw;
    }
}

void TVovuVOZOviagerFeedBack::SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream,
                                             const platform::Variant& ADataArea)
{
    if (!ADataStream)
        return;
    const auto manager = CurrentDBManager();
    const auto file = manager ? manager->GetDataStreamFile(Text(ADataArea)) : nullptr;
    if (file)
        file->SetAsString(FromWide(ADataStream->GetDataStreamSymbol()), FromWide(ADataStream->GetDataStream()));
}

// --- Print manager ---------------------------------------------------------------------

TPrintWindowPlacement& PrintWindowPlacement()
{
    static TPrintWindowPlacement placement;
    return placement;
}

bool TPrintManagerFeedBack::LoadData(const platform::Variant& DataID, int32_t DataType, platform::Variant& Data)
{
    Data.Clear();
    const auto manager = CurrentDBManager();
    if (!manager)
        return false;
    const QString id = Text(DataID);
    if (DataType == interfaces::dtt_FormulFieldsCorrect) {
        if (const auto params = manager->GetFormsParams())
            Data = params->GetCorrectsFields(id);
        return true;
    }
    if (DataType < interfaces::dtt_PrinterProfile || DataType > interfaces::dtt_WindowParam)
        return false;
    const auto profile = manager->GetUserProfile(GetCurrentUserID());
    if (!profile)
        return false;
    switch (DataType) {
    case interfaces::dtt_PrinterProfile:
        Data = profile->GetPrinterProfile(id);
        break;
    case interfaces::dtt_FormulPrintSetup:
        Data = profile->GetFormulPrintSetup(id);
        break;
    default: {
        const TPrintWindowPlacement& p = PrintWindowPlacement();
        if (p.width > 0) {
            const QString text = QStringLiteral("left=%1,top=%2,width=%3,height=%4,state=%5")
                                     .arg(p.left)
                                     .arg(p.top)
                                     .arg(p.width)
                                     .arg(p.height)
                                     .arg(p.state);
            Data = platform::Variant::FromString(QString::fromLatin1(core::StrToUTF8Hex(text)), platform::varString);
        }
        break;
    }
    }
    return true;
}

bool TPrintManagerFeedBack::SaveData(const platform::Variant& DataID, int32_t DataType, const platform::Variant& Data)
{
    const auto manager = CurrentDBManager();
    if (!manager)
        return false;
    const QString id = Text(DataID);
    switch (DataType) {
    case interfaces::dtt_PrinterProfile:
    case interfaces::dtt_FormulPrintSetup:
        if (const auto profile = manager->GetUserProfile(GetCurrentUserID())) {
            if (DataType == interfaces::dtt_PrinterProfile)
                profile->SetPrinterProfile(id, Text(Data));
            else
                profile->SetFormulPrintSetup(id, Text(Data));
            return true;
        }
        return false;
    case interfaces::dtt_FormulFieldsCorrect:
        if (const auto params = manager->GetFormsParams()) {
            params->SetCorrectsFields(id, Text(Data));
            return true;
        }
        return false;
    default:
        return false;
    }
}

interfaces::HRESULT TPrintManagerFeedBack::DeleteData(const platform::Variant& DataID, int32_t DataType)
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
    } catch (const std::exception& e) {
        core::WriteToLogFile(QStringLiteral("TPrintManagerFeedBack.DeleteData: ") + QString::fromUtf8(e.what()));
        return platform::E_FAIL;
    }
}

interfaces::HRESULT TPrintManagerFeedBack::RegisterFormDefinition(interfaces::IPrintDefinitionRegistry* Main,
                                                                  const platform::Variant& Symbol)
{
    try {
        const interfaces::TFormDefinitionXmlSource source = platform::Service<interfaces::FormDefinitionXmlService>();
        const QString xml = source ? source(Text(Symbol)) : QString();
        // The program carries no definitions as resources: without a definition there
        // is nothing to register.
        if (!xml.isEmpty() && Main)
            Main->RegisterFormsDefinitionsFromData(PrepareFormDefinitionForPrint(xml));
        return platform::S_OK;
    } catch (const std::exception& e) {
        core::WriteToLogFile(QStringLiteral("TPrintManagerFeedBack.RegisterFormDefinition: ")
                             + QString::fromUtf8(e.what()));
        return platform::E_FAIL;
    }
}

interfaces::HRESULT TPrintManagerFeedBack::PrintWindowCloseQuery(QObject*, bool&)
{
    return platform::S_OK;
}

interfaces::HRESULT TPrintManagerFeedBack::PrintWindowClose(QObject*)
{
    return platform::S_OK;
}

QString PrepareFormDefinitionForPrint(const QString& Xml)
{
    QString text = Xml;
    for (const QString& name : {QStringLiteral("DTF"), QStringLiteral("DTC"), QStringLiteral("DATASECTIONS")})
        RemoveXMLElements(text, name);
    text.remove(QStringLiteral("</GRAPHICS>"));
    text.replace(QStringLiteral("<DP>"), QStringLiteral("</GRAPHICS><DP>"));
    text.replace(QStringLiteral(">\"\""), QStringLiteral(">\""));
    text.replace(QStringLiteral("\"\"<"), QStringLiteral("\"<"));
    const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        text.remove(crlf, 2);
    return text;
}

} // namespace store
