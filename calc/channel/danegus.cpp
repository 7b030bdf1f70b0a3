/*
 * Answers a module's request for company data by querying the business registry and returning its
 * reports as name=value lines. KanalKomunikacji filters the request and passes it to Lookup, which
 * logs in, searches, picks reports by the kind of unit found and logs out. The reports of one
 * look-up are merged into a single answer list, so their order decides which value of a repeated
 * name stays. A failed log-in or call is shown in a message box, while an unknown unit or an
 * unreadable report becomes a line of the answer.
 */
#include "calc/channel/danegus.h"

#include "core/base/diagnostics.h"
#include "core/ui/messages.h"
#include "interfaces/registrylookup.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace calc {

namespace {

const QString kErrorPrefix = QStringLiteral("Wystąpił błąd pobrania danych z bazy GUS: ");

// A text node is named #text and has no children. An element keeps its text only in such children,
// and its own text field stays empty.
struct XmlNode
{
    QString name;
    QString text;
    std::vector<std::unique_ptr<XmlNode>> children;
};

// The document's root element with its element and text children (whitespace-only
// text dropped); null when the text is no well-formed document.
std::unique_ptr<XmlNode> ParseXml(const QString& xml)
{
    QXmlStreamReader reader(xml);
    std::unique_ptr<XmlNode> root;
    std::vector<XmlNode*> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            // The plain pointer is taken before the move empties node. It stays valid on the stack
            // because growth of a children vector moves the owning pointers, not the nodes.
            XmlNode* raw = node.get();
            if (stack.empty()) {
                if (root)
                    return nullptr;
                root = std::move(node);
            } else {
                stack.back()->children.push_back(std::move(node));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Indentation between tags would otherwise count as children and stop the single-child
            // descent in AddReportLeaves too early.
            if (!stack.empty() && !reader.isWhitespace()) {
                auto text = std::make_unique<XmlNode>();
                text->name = QStringLiteral("#text");
                text->text = reader.text().toString();
                stack.back()->children.push_back(std::move(text));
            }
            break;
        default:
            break;
        }
    }
    // The loop also ends at a syntax error, so a tree built up to that point is discarded here.
    if (reader.hasError())
        return nullptr;
    return root;
}

// Joins all text below a node in document order with nothing between the pieces.
QString NodeText(const XmlNode& node)
{
    if (node.name == u"#text")
        return node.text;
    QString text;
    for (const auto& child : node.children)
        text += NodeText(*child);
    return text;
}

// The registry's texts arrive inside the report as UTF-8 bytes read as 8-bit
// characters; text that is not such (already proper characters) stays as it is.
QString DecodeRegistryText(const QString& text)
{
    const QByteArray bytes = platform::EncodeCp1250(text);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work only on conversion to QString, so hasError has a meaning only
    // after this line. Example: "ł" sent as the bytes C5 82 arrives as two characters, is encoded
    // back to C5 82 and decodes to "ł". A proper "ł" encodes to the single byte B3, which is
    // invalid UTF-8, so the text is returned unchanged.
    const QString decoded = decoder(bytes);
    return decoder.hasError() ? text : decoded;
}

QString AnsiValue(const QString& text)
{
    return platform::DecodeCp1250(platform::EncodeCp1250(text));
}

using Report = QString (interfaces::IRegistryConnection::*)(const QString&);

// The report is passed as a member pointer, with its name given separately for the error line. An
// unreadable report adds that line and returns false, but an exception from the call passes on to
// Lookup.
bool ReadReport(interfaces::IRegistryConnection& connection, Report report, const char* name, const QString& regon,
                QStringList& answer)
{
    if (AddReportLeaves((connection.*report)(regon), answer))
        return true;
    answer << QStringLiteral("Błąd odczytu \"%1\" dla REGON: %2").arg(QLatin1String(name), regon);
    return false;
}

bool PersonReports(interfaces::IRegistryConnection& c, const QString& regon, QStringList& answer)
{
    // Both results are stored before they are combined, because a direct || would skip the second
    // report once the first succeeded. One readable report is enough for success.
    const bool a =
        ReadReport(c, &interfaces::IRegistryConnection::Raport_FizycznaOsoba, "Raport_FizycznaOsoba", regon, answer);
    const bool b = ReadReport(c, &interfaces::IRegistryConnection::Raport_DzialalnoscFizycznejCeig,
                              "Raport_DzialalnoscFizycznejCeig", regon, answer);
    return a || b;
}

bool LegalReports(interfaces::IRegistryConnection& c, const QString& regon, QStringList& answer)
{
    const bool a = ReadReport(c, &interfaces::IRegistryConnection::Raport_Prawna, "Raport_Prawna", regon, answer);
    const bool b = ReadReport(c, &interfaces::IRegistryConnection::Raport_DzialalnosciPrawnej,
                              "Raport_DzialalnosciPrawnej", regon, answer);
    return a || b;
}

void ShowError(IDaneGusHost& host, const QString& message)
{
    // Lookup calls this from its catch blocks, so an exception escaping here would bypass the
    // log-out that follows them.
    try {
        host.MessageBox(kErrorPrefix + message, QStringLiteral("Pobieranie danych"), platform::MB_ICONERROR);
    } catch (...) {
        core::LogFailure(core::lcCore(), QStringLiteral("DANEGUS: the error box could not be shown"));
    }
}

bool Lookup(IDaneGusHost& host, const QString& Text, QString& OutText)
{
    const QString key = host.RegistryUserKey();
    if (key.isEmpty()) {
        ShowError(host, QStringLiteral("nie ustawiono klucza użytkownika usługi GUS"));
        return false;
    }
    const auto factory = platform::Service<interfaces::RegistryConnectionFactoryService>();
    if (!factory) {
        ShowError(host, QStringLiteral("usługa GUS jest niedostępna"));
        return false;
    }
    platform::TStringList request;
    request.SetText(Text);
    QStringList answer;
    // Declared outside the try block so that the log-out below can still reach it after an
    // exception.
    platform::IntfPtr<interfaces::IRegistryConnection> connection;
    bool result = false;
    bool searched = false;
    try {
        connection = factory(key);
        if (!connection)
            throw platform::Exception(QStringLiteral("usługa GUS jest niedostępna"));
        if (connection->Zaloguj().isEmpty())
            throw platform::Exception(QStringLiteral("nie udało się zalogować do usługi GUS"));
        const QString nipGiven = AnsiValue(request.Values(u"NIP"));
        // N keeps the digits alone, so "123-456-32-18" is searched as 1234563218. The text as
        // given is kept for the message about missing data.
        QString N;
        for (const QChar c : nipGiven)
            if (c >= u'0' && c <= u'9')
                N += c;
        const QString R = AnsiValue(request.Values(u"REGON"));
        const QString K = AnsiValue(request.Values(u"KRS"));
        const interfaces::TDanePodmiotu found = connection->SzukajPojedynczy(R, K, N);
        if (found.Regon.isEmpty()) {
            answer << QStringLiteral("Brak danych dla REGON: \"%1\", KRS: \"%2\", NIP: \"%3\"").arg(R, K, nipGiven);
        } else if (found.TypJednostki == u"F") {
            result = PersonReports(*connection, found.Regon, answer);
        } else if (found.TypJednostki == u"P") {
            result = LegalReports(*connection, found.Regon, answer);
        } else {
            // For any other unit type the person reports are tried first and the legal ones only
            // if neither could be read. Error lines from the first attempt then remain in the
            // answer.
            result = PersonReports(*connection, found.Regon, answer);
            if (!result)
                result = LegalReports(*connection, found.Regon, answer);
        }
        searched = true;
        // Set even when no unit was found, so the caller can receive an explanation in OutText
        // together with a false result.
        OutText = answer.join(QStringLiteral("\r\n"));
    } catch (const platform::Exception& e) {
        result = false;
        ShowError(host, e.Message());
    } catch (const std::exception& e) {
        result = false;
        ShowError(host, QString::fromUtf8(e.what()));
    }
    if (connection) {
        // A failed log-out after a search keeps the data found; it is only logged.
        try {
            connection->Wyloguj();
        } catch (const platform::Exception& e) {
            core::LogFailure(core::lcCore(), QStringLiteral("DANEGUS: log-out failed: ") + e.Message());
        } catch (...) {
            core::LogFailure(core::lcCore(), QStringLiteral("DANEGUS: log-out failed"));
        }
    }
    return searched && result;
}

} // namespace

bool AddReportLeaves(const QString& xml, QStringList& answer)
{
    const std::unique_ptr<XmlNode> root = ParseXml(xml);
    if (!root)
        return false;
    const XmlNode* current = root.get();
    // Steps through wrapper elements down to the first node with several children, or none. With
    // root holding only dane, and dane holding Nazwa and Regon, it stops at dane, and those two
    // become the lines.
    while (current->children.size() == 1)
        current = current->children.front().get();
    for (const auto& child : current->children) {
        const QString value = DecodeRegistryText(NodeText(*child));
        if (value.isEmpty())
            continue;
        // The "=" belongs to the prefix so that the name Nip cannot match a line beginning with
        // NipStatus.
        const QString prefix = child->name + u'=';
        bool replaced = false;
        for (QString& line : answer)
            if (line.startsWith(prefix)) {
                line = prefix + value;
                replaced = true;
                break;
            }
        if (!replaced)
            answer << prefix + value;
    }
    return true;
}

bool KanalKomunikacji(IDaneGusHost& host, const QString& id, const QString& Text, QString& OutText) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program; here it becomes
    // a plain false.
    try {
        OutText.clear();
        if (id.compare(u"DANEGUS", Qt::CaseInsensitive) != 0)
            return false;
        // A module can ask whether the channel exists: the answer is true with OutText empty, and
        // neither the key nor the service is touched.
        if (Text.compare(u"SUPPORTS", Qt::CaseInsensitive) == 0)
            return true;
        if (Text.trimmed().isEmpty())
            return false;
        core::TWaitCursor wait;
        return Lookup(host, Text, OutText);
    } catch (...) {
        return false;
    }
}

} // namespace calc
