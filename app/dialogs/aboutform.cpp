/*
 * Builds and shows the program's "about" window: version details of the program, its attached
 * modules and the libraries it uses, with the author text and an optional address above them.
 * ShowAboutBox creates the dialog, whose constructor gathers module paths and library versions,
 * has them turned into plain text lines and puts these into a read-only box. The address comes
 * from a process-wide string that has to be filled before the dialog is constructed, as its text
 * is copied there. Clicks on the two labels arrive through an event filter and open either a small
 * motto dialog or the address.
 */
#include "app/dialogs/aboutform.h"

#include "core/ui/shellutils.h"
#include "core/versions/versioninfo.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/datetime.h"
#include "store/settings/parametryaplikacji.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <archive.h>
#include <curl/curl.h>
#include <libxml/xmlversion.h>
#include <zlib.h>

namespace app {

namespace {

const QString kAuthorText = QStringLiteral("Autor:\nZespół programu Formularze\nFormularze - wolne oprogramowanie");
// Compared exactly with a module's "Author" field. The same name is written out in kAuthorText, so
// a change to one has to be made in the other.
const QString kMakerAuthor = QStringLiteral("Zespół programu Formularze");

void AppendModuleBlock(QStringList& Lines, core::IVersionInfo& Info)
{
    const QString product = Info.GetProductName();
    if (!product.isEmpty())
        Lines << QStringLiteral("  nazwa: ") + product;
    Lines << QStringLiteral("  plik: ") + QFileInfo(Info.GetFileName()).fileName();
    Lines << QStringLiteral("  wersja: ") + Info.GetProductVersion();
    Lines << QStringLiteral("  wersja pliku: ") + Info.GetFileVersion();
    Lines << QStringLiteral("  data pliku: ") + platform::DateToStr(Info.GetVerFileDate());
    const QString copyright = Info.GetLegalCopyright();
    if (!copyright.isEmpty())
        Lines << QStringLiteral("  ©: ") + copyright;
    const QString author = Info.GetVerValue(QStringLiteral("Author"));
    // The author is listed only when it differs from the program's own, which the form already
    // shows in Label1.
    if (!author.isEmpty() && author != kMakerAuthor)
        Lines << QStringLiteral("  autor: ") + author;
    // The empty line closes the block and separates it from whatever the caller appends next.
    Lines << QString();
}

} // namespace

// Returns a reference to one shared string, so callers set the address by assigning to the result.
// It starts empty, and a form that is already open doesn't follow later changes.
QString& AboutAddress()
{
    static QString address;
    return address;
}

// Qt, libcurl, zlib and libarchive are asked at run time, so the versions are those of the loaded
// libraries; the libxml2 one is a macro fixed when this code was compiled.
std::vector<TAboutLibrary> AboutLibraries()
{
    std::vector<TAboutLibrary> libraries;
    libraries.push_back({QStringLiteral("Qt"), QString::fromLatin1(qVersion())});
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // An empty version is allowed here: AboutVersionLines skips such an entry.
    libraries.push_back({QStringLiteral("libcurl"), QString::fromLatin1(curl ? curl->version : "")});
    // ssl_version is null when libcurl was built without TLS support; no entry is added then.
    if (curl && curl->ssl_version)
        libraries.push_back({QStringLiteral("TLS"), QString::fromLatin1(curl->ssl_version)});
    libraries.push_back({QStringLiteral("zlib"), QString::fromLatin1(zlibVersion())});
    libraries.push_back({QStringLiteral("libarchive"), QString::fromLatin1(archive_version_string())});
    libraries.push_back({QStringLiteral("libxml2"), QString::fromLatin1(LIBXML_DOTTED_VERSION)});
    return libraries;
}

// Gives the paths of the two configured manager modules, or an empty list without settings.
// Whether the files exist is left to AboutVersionLines.
QStringList AboutModuleFiles()
{
    QStringList files;
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    if (!settings)
        return files;
    const QDir programDir(QCoreApplication::applicationDirPath());
    // A relative name is taken from the program's directory, not the current one: "a.so" with the
    // program in /opt/f becomes /opt/f/a.so.
    for (const QString& name : {settings->DBManagerModuleName(), settings->KartManagerModuleName()})
        if (!name.isEmpty())
            files << (QFileInfo(name).isAbsolute() ? name : programDir.filePath(name));
    return files;
}

// The order is program, heading, modules, libraries. Files that are missing or have no valid
// version data are passed over silently, so the heading may be followed directly by the libraries.
QStringList AboutVersionLines(const QStringList& ModuleFiles, const std::vector<TAboutLibrary>& Libraries)
{
    QStringList lines;
    if (const auto program = core::GetVersionInfo(QString()); program && program->GetValid())
        AppendModuleBlock(lines, *program);
    // The program's block already ends with an empty line, so two empty lines stand before the
    // heading when that block is present.
    lines << QString() << QStringLiteral("Dołączone moduły:") << QString();
    for (const QString& file : ModuleFiles) {
        if (!QFileInfo::exists(file))
            continue;
        const auto info = core::GetVersionInfo(file);
        if (info && info->GetValid())
            AppendModuleBlock(lines, *info);
    }
    for (const TAboutLibrary& library : Libraries) {
        if (library.Version.isEmpty())
            continue;
        lines << QStringLiteral("  nazwa: ") + library.Name << QStringLiteral("  wersja: ") + library.Version
              << QString();
    }
    return lines;
}

// The child widgets belong to the dialog through their parent, and the nested layouts pass to the
// outer one when added, so nothing is deleted by hand.
TAbautForm::TAbautForm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("AbautForm"));
    setWindowTitle(QStringLiteral("O programie"));
    resize(460, 400);
    ImageViewer1 = new QLabel(this);
    ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
    ImageViewer1->setFixedSize(53, 54);
    ImageViewer1->setPixmap(QIcon(QStringLiteral(":/app/formularze.svg")).pixmap(48, 48));
    ImageViewer1->setCursor(Qt::PointingHandCursor);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont font = Label1->font();
    font.setPointSize(12);
    Label1->setFont(font);
    QFont underlined = font;
    underlined.setUnderline(true);
    Label2->setFont(underlined);
    for (QLabel* label : {Label1, Label2}) {
        label->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the form watches the labels' events itself; see
        // eventFilter.
        label->installEventFilter(this);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(font);
    Button1 = new QPushButton(QStringLiteral("Zamknij"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(ImageViewer1, 0, Qt::AlignTop);
    auto* labels = new QVBoxLayout;
    labels->addWidget(Label1);
    labels->addWidget(Label2);
    top->addLayout(labels, 1);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The listing; the program's own block also sets the author and address.
    const QStringList lines = AboutVersionLines(AboutModuleFiles(), AboutLibraries());
    if (const auto program = core::GetVersionInfo(QString()); program && program->GetValid()) {
        Label1->setText(kAuthorText);
        Label2->setText(AboutAddress());
    }
    // The label is hidden both when no address was set and when the program's version data was not
    // valid, since its text is empty in either case.
    Label2->setVisible(!Label2->text().isEmpty());
    Memo1->setPlainText(lines.join(u'\n'));
    Memo1->moveCursor(QTextCursor::Start);
}

bool TAbautForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (Watched == Label1)
            Label1Click();
        else if (Watched == Label2)
            Label2Click();
    }
    // The event is passed on after a click too, so the label still gets its normal handling, but
    // only once the click handler has returned.
    return QDialog::eventFilter(Watched, Event);
}

void TAbautForm::Label1Click()
{
    // The dialog is a local object, so it is destroyed as soon as ExecModal returns; the same
    // holds for the box in ShowAboutBox.
    TPsalm_Form motto(this);
    platform::UIServices().ExecModal(&motto);
}

void TAbautForm::Label2Click()
{
    if (!Label2->text().isEmpty())
        core::ShellOpen(Label2->text());
}

TPsalm_Form::TPsalm_Form(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("Psalm_Form"));
    setWindowTitle(QStringLiteral("motto ..."));
    resize(306, 414);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Przysłowie"), this);
    QFont font = heading->font();
    font.setPointSize(12);
    heading->setFont(font);
    auto* text = new QLabel(QStringLiteral("Bez pracy nie ma kołaczy.\n\nCo masz zrobić jutro,\nzrób dziś."), this);
    text->setFont(font);
    text->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// A new form is built on each call, so it takes the address and module settings as they are at
// that moment.
void ShowAboutBox()
{
    TAbautForm box;
    platform::UIServices().ExecModal(&box);
}

} // namespace app
