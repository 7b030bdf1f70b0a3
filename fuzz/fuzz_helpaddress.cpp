// Help addresses of form modules: an address is allowed only as http or https with a
// host, or as a file whose real path lies inside the help folders, whatever it holds
// ("..", links, schemes, anchors, "\", escapes). And what the viewer is then told to
// open (the address, or the rest of an ".HTA" address against that part's folder)
// names no file outside them, read as the viewer reads it or with its escapes
// decoded. "@ROOT@" in the input stands for the folder that holds the help folder and
// the one beside it.
#include "fuzz_support.h"

#include "core/base/interfacedobject.h"
#include "editor/classes/htmlpages.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using interfaces::IHTMLEvent;
using interfaces::IHTMLViewerForm;
using interfaces::IHTMLViewerManager;

// What ShowHTMLPage asked a viewer to open: the address and the base folder.
QList<std::pair<QString, QString>>& FuzzOpened()
{
    static QList<std::pair<QString, QString>> opened;
    return opened;
}

class FuzzViewerForm : public platform::Implements<core::TTarn2LibInterfacedObject, IHTMLViewerForm>
{
public:
    interfaces::TWideStr GetCurrentURL() noexcept override { return nullptr; }
    interfaces::WordBool OpenURL(const char16_t* Address, const char16_t* Base) noexcept override
    {
        FuzzOpened().append({platform::FromWide(Address), platform::FromWide(Base)});
        return interfaces::ToWordBool(true);
    }
    intptr_t GetHandle() noexcept override { return 1; }
    intptr_t GetWindowHandle() noexcept override { return 0; }
};

class FuzzViewerManager : public platform::Implements<core::TTarn2LibInterfacedObject, IHTMLViewerManager>
{
public:
    void NewViewerForm(IHTMLEvent*, intptr_t, IHTMLViewerForm** Form) noexcept override
    {
        *Form = core::New<FuzzViewerForm>();
        (*Form)->_AddRef();
    }
};

// The local file a viewer reads for an opened address: against the base when one is
// given, "\" as "/", without anchor and query; empty for web addresses.
QString FuzzViewerPath(QString Page, const QString& Base)
{
    if (Base.isEmpty()) {
        const QString scheme = QUrl(Page).scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            return {};
        if (scheme == u"file")
            return QUrl(Page).toLocalFile();
    } else {
        Page = Base + u'/' + Page;
    }
    Page.replace(u'\\', u'/');
    const qsizetype cut = Page.indexOf(u'#');
    return QDir::cleanPath(cut >= 0 ? Page.left(cut) : Page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir dir;
    static const QString root = QFileInfo(dir.path()).canonicalFilePath();
    static const QString folder = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("fz.*=false")); // every refusal is logged
        QDir(root).mkpath(u"formularze/pomoc/rozdzial"_qs);
        QDir(root).mkpath(u"obok"_qs);
        for (const char* name :
             {"formularze/pomoc/pit.htm", "formularze/pomoc/pomoc.hta", "obok/tajne.htm", "obok/pomoc.hta"}) {
            QFile file(root + u'/' + QString::fromLatin1(name));
            (void)file.open(QIODevice::WriteOnly);
        }
        (void)QFile::link(root + u"/obok/tajne.htm"_qs, root + u"/formularze/pomoc/link.htm"_qs);
        (void)QFile::link(root + u"/obok"_qs, root + u"/formularze/pomoc/katalog"_qs);
        // A folder named like an ".HTA" file, with a way out in it.
        QDir(root).mkpath(u"formularze/pomoc/folder.hta"_qs);
        (void)QFile::link(root + u"/obok"_qs, root + u"/formularze/pomoc/folder.hta/wyjscie"_qs);
        const auto manager = core::NewIntf<IHTMLViewerManager, FuzzViewerManager>();
        platform::InstallService<editor::HTMLViewerManagerService>([manager] { return manager; });
        platform::InstallService<editor::HelpFoldersService>([] { return QStringList{root + u"/formularze"_qs}; });
        return root + u"/formularze"_qs;
    }();
    QString address = fuzz::Text(data, size);
    address.replace(u"@ROOT@"_qs, root);
    if (editor::IsAllowedHelpAddress(address, {folder})) {
        const QString scheme = QUrl(address).scheme().toLower();
        if (scheme != u"http" && scheme != u"https") {
            FUZZ_CHECK(!address.contains(u"obok"_qs) || address.contains(u"formularze"_qs));
            FUZZ_CHECK(!address.contains(u"link.htm"_qs));
        }
    }
    FuzzOpened().clear();
    (void)editor::ShowHTMLPage(nullptr, address);
    editor::HTMLViewerWindows().clear();
    for (const auto& [page, base] : FuzzOpened())
        for (const QString& read : {page, QUrl::fromPercentEncoding(page.toUtf8())}) {
            QString path = FuzzViewerPath(read, base);
            if (const qsizetype nul = path.indexOf(QChar(0)); nul >= 0)
                path.truncate(nul); // where the system ends the name
            const QString real = QFileInfo(path).canonicalFilePath();
            FUZZ_CHECK(real.isEmpty() || real.startsWith(folder + u'/'));
        }
    return 0;
}
