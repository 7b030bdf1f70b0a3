/*
 * Holds an open document's data and form definition, writes its specification to the file named by
 * the /SPECOUT= parameter, and answers the engine's application events. The specification is
 * written when a document marked as the output's owner is destroyed, and a process-wide sorted
 * list of identifiers keeps a document family from being written twice. The event methods are
 * noexcept, so most of them run their work through LogNeverThrow and pass it on to the documents
 * form or the platform's services.
 */
#include "app/main/mojdokument.h"

#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "core/ui/shellutils.h"
#include "interfaces/enginedocument.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace app {

namespace {

// Rethrows the exception being handled to find its type, so it may be called only from inside a
// catch block; with no current exception the bare throw ends the program. An exception of an
// unknown type gives an empty text.
QString ExceptionMessage()
{
    try {
        throw;
    } catch (const platform::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// Adds the identifier of a document and then those of its children, depth first. The depth limit
// ends the walk should the child links form a loop: the root is depth 0, so levels 0 to 64 are
// visited.
void AddWrittenIDs(interfaces::IFormularzeZUV_Doc* Doc, QStringList& Written, int Depth)
{
    if (!Doc || Depth > 64)
        return;
    const QString id = Doc->GetID();
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
    // search in WriteSpecOut depends on. With A and C in the list, B goes in before C.
    const auto at = std::lower_bound(Written.begin(), Written.end(), id);
    if (at == Written.end() || *at != id)
        Written.insert(at, id);
    for (int32_t i = 0; i < Doc->ChildDocCount(); ++i)
        AddWrittenIDs(Doc->GetChildDoc(i).Get(), Written, Depth + 1);
}

} // namespace

// --- The open document -----------------------------------------------------------------------

TMojDokument::TMojDokument(TDocumentsForm* AMainForm) : FMainForm(AMainForm)
{ }

TMojDokument::~TMojDokument()
{
    // Runs in the destructor's body because the members, FDaneDokumentu among them, still exist
    // here. An exception must not leave a destructor.
    if (FSpecOutOwner)
        platform::LogNeverThrow(lcApp(), "the SPECOUT output", [this] { WriteSpecOut(FDaneDokumentu.Get()); });
}

TDocumentsForm* TMojDokument::MainForm() const
{
    return FMainForm.data();
}

QString TMojDokument::GetShortCaption()
{
    return FDefFormul ? FDefFormul->GetShortCaption() : QString();
}

QString TMojDokument::GetUserCaption()
{
    return FDaneDokumentu ? FDaneDokumentu->GetUserCaption() : QString();
}

void TMojDokument::SetUserCaption(const QString& Value)
{
    if (FDaneDokumentu)
        FDaneDokumentu->SetUserCaption(Value);
}

// A null source leaves this document as it was. The main form and FSpecOutOwner are not taken
// over, so the assignment does not change which document writes the SPECOUT output.
void TMojDokument::Assign(IMojDokument* Source)
{
    if (!Source)
        return;
    FDaneDokumentu = Source->GetDaneDokumentu();
    FDefFormul = Source->GetDefFormul();
    FDeleted = Source->GetDeleted();
    FTestOnly = Source->GetTestOnly();
    FFormatOnly = Source->GetFormatOnly();
}

platform::IntfPtr<interfaces::IFormularzeZUV_Doc> TMojDokument::EngineDoc()
{
    return FDaneDokumentu ? FDaneDokumentu->GetFormularzeZUV_Doc() : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDocOf(IMojDokument* Document)
{
    if (!Document)
        return {};
    const platform::IntfPtr<model::IVKD5DaneDokumentu> data = Document->GetDaneDokumentu();
    return data ? data->GetFormularzeZUV_Doc() : nullptr;
}

// --- The SPECOUT output -----------------------------------------------------------------

QStringList& SpecOutCommandLine()
{
    // Read once, at the first call, and kept for the process; the application object must exist by
    // then, or the list stays empty. mid(1) drops the program's own name.
    static QStringList line = QCoreApplication::arguments().mid(1);
    return line;
}

QStringList& SpecOutWrittenIDs()
{
    static QStringList written;
    return written;
}

void WriteSpecOut(model::IVKD5DaneDokumentu* Document)
{
    if (!Document)
        return;
    QStringList& written = SpecOutWrittenIDs();
    if (std::binary_search(written.begin(), written.end(), Document->GetID()))
        return;
    const platform::IntfPtr<interfaces::IFormularzeZUV_Doc> doc = Document->GetFormularzeZUV_Doc();
    // A child document is not written on its own; AddWrittenIDs marks children together with their
    // root.
    if (!doc || doc->ParentDocCount() != 0)
        return;
    QString fileName;
    for (const QString& parameter : SpecOutCommandLine()) {
        // The prefix has nine characters and matches in any letter case, while the file name keeps
        // its own: /specout=Out.xml gives Out.xml. The first match ends the search, even when its
        // name is empty.
        if (parameter.left(9).toUpper() == QStringLiteral("/SPECOUT=")) {
            fileName = parameter.mid(9);
            break;
        }
    }
    if (fileName.isEmpty())
        return;
    try {
        platform::TStringList list;
        list.Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1250\"?>"));
        // A file that cannot be read is not overwritten: the SPECOUT texts already in
        // it would be lost.
        if (QFileInfo::exists(fileName))
            list.LoadFromFile(fileName, platform::TTextEncoding::Ansi);
        list.SetText(list.Text() + doc->GetSpecification());
        if (list.Count() > 0) {
            list.SaveToFile(fileName, platform::TTextEncoding::Ansi);
            // Marked only after the save succeeded, so after a failure a later call can try the
            // same family again.
            AddWrittenIDs(doc.Get(), written, 0);
        }
    } catch (...) {
        platform::UIServices().MessageBox(QStringLiteral("Wystąpił błąd zapisu specyfikacji formularza(-y):\n\n")
                                              + ExceptionMessage()
                                              + QStringLiteral("\n\nZmodyfikuj parametr /SPECOUT=nazwa_pliku"),
                                          QStringLiteral("UWAGA"), platform::MB_OK | platform::MB_ICONERROR);
    }
}

// --- The engine's application events ---------------------------------------------------

TAppEvents::TAppEvents(TDocumentsForm* Form) : FDocumentsForm(Form)
{ }

// A refresh request without Allways is ignored.
void TAppEvents::OnRefreshUserinterface(bool Allways) noexcept
{
    if (FDocumentsForm && Allways)
        FDocumentsForm->ForceDocumentTextsRefresh();
}

void TAppEvents::OnCloseUserinterface(const QString& DaneDokumentuID) noexcept
{
    if (FDocumentsForm)
        platform::LogNeverThrow(lcApp(), "closing a document",
                                [&] { FDocumentsForm->CloseDocumentByID(DaneDokumentuID); });
}

interfaces::TOnSaveFormulsResult TAppEvents::OnSaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept
{
    if (FDocumentsForm)
        platform::LogNeverThrow(lcApp(), "saving documents", [&] {
            FDocumentsForm->SaveFormulsFor(SaveAs, platform::TWindowHandle(ParentWindowHandle));
        });
    return interfaces::TOnSaveFormulsResult::sfr_NoSave;
}

int32_t TAppEvents::OnMessageBox(const QString& Text, const QString& Caption, uint32_t uType) noexcept
{
    // Stays 0 when showing the box throws, so the caller gets a defined answer.
    int32_t answer = 0;
    platform::LogNeverThrow(lcApp(), "a module's message box",
                            [&] { answer = platform::UIServices().MessageBox(Text, Caption, uType); });
    return answer;
}

void TAppEvents::OnOpenWWW(const QString& url, const QString&) noexcept
{
    // Only what the shell rules allow opens; a module's parameters never reach a program.
    platform::LogNeverThrow(lcApp(), "a module's web address", [&] { core::ShellOpen(url); });
}

intptr_t TAppEvents::OnGetWindowHandle() noexcept
{
    intptr_t handle = 0;
    platform::LogNeverThrow(lcApp(), "the main window's handle", [&] {
        // Widgets without the fzMainWindow property read as false and are passed over. The loop
        // does not stop at a match, so with several the last one's handle is returned, and with
        // none 0.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->property("fzMainWindow").toBool())
                handle = platform::RegisterNativeWindow(widget);
    });
    return handle;
}

// Unlike OnGetWindowHandle, this answers for the form given to the constructor, whether or not it
// carries the main window mark.
intptr_t TAppEvents::OnGetAppHandle() noexcept
{
    intptr_t handle = 0;
    if (FDocumentsForm)
        platform::LogNeverThrow(lcApp(), "the window's handle",
                                [&] { handle = platform::RegisterNativeWindow(FDocumentsForm.data()); });
    return handle;
}

} // namespace app
