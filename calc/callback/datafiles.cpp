/*
 * Gives a module line-based text files that live in memory and are kept as named streams of the
 * engine document. AssignFile hands out a number for a name, Reset loads the lines from the stream
 * or Rewrite empties them, ReadLn and Writeln work on those lines, and CloseFile puts a modified
 * file back into the document as one text. The file table notes each operation's outcome in
 * FIoResult, and a module asks for it through IoResult. The slots at the end convert the module's
 * strings and keep exceptions from reaching it.
 */
#include "calc/callback/datafiles.h"

#include "calc/callback/polaformul.h"
#include "calc/fields/tecla3fields.h"
#include "core/base/diagnostics.h"
#include "abi/widestring.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace calc {

namespace {

// Modules get these numbers through IoResult, so they are part of the interface and cannot be
// renumbered freely.
constexpr int32_t kIoDone = 0;
constexpr int32_t kIoPastEnd = 100;
constexpr int32_t kIoNoFile = 102;
constexpr int32_t kIoNotOpen = 103;

QString FromShort(const interfaces::TShortString* Value)
{
    return Value ? platform::DecodeCp1250(QByteArrayView(Value->Text, Value->Length)) : QString();
}

using platform::FromWide;

// A file or stream slot never lets a failure reach the module: it is logged and the
// slot answers its fallback.
template <class R, class F>
R Safely(const char* slot, R fallback, F&& body) noexcept
{
    // The slots are noexcept, so an exception that got past this point would end the whole
    // program.
    try {
        return body();
    } catch (const std::exception& e) {
        core::LogFailure(core::lcCore(),
                         QString::fromLatin1(slot) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        core::LogFailure(core::lcCore(), QString::fromLatin1(slot) + QStringLiteral(": unknown exception"));
    }
    return fallback;
}

} // namespace

QString FileLinesToStreamText(const QStringList& Lines)
{
    platform::TStringList list;
    for (const QString& line : Lines)
        list.Add(line);
    return list.CommaText();
}

// The inverse of FileLinesToStreamText. Both must keep to the same list format, or Reset could not
// read back what CloseFile stored.
QStringList StreamTextToFileLines(const QString& Text)
{
    platform::TStringList list;
    list.SetCommaText(Text);
    QStringList lines;
    lines.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

int32_t CopyStreamTextToBuffer(const QString& Text, char* buf, int32_t maxLen)
{
    if (!buf)
        return 0;
    const QByteArray bytes = platform::EncodeCp1250(Text);
    // The terminator comes after the copied bytes, so buf needs room for maxLen + 1: with maxLen
    // 10, a text of 25 bytes fills buf[0] to buf[9] and the NUL goes into buf[10]. A negative
    // maxLen counts as 0.
    const int32_t n = int32_t(std::clamp<qsizetype>(bytes.size(), 0, std::max(maxLen, 0)));
    std::memcpy(buf, bytes.constData(), size_t(n));
    buf[n] = '\0';
    return n;
}

// --- The file table ----------------------------------------------------------------------

TFileRec* TModuleFiles::Find(int32_t pl)
{
    for (TFileRec& f : FFiles)
        if (f.iFile == pl)
            return &f;
    return nullptr;
}

int32_t TModuleFiles::AssignFile(const QString& FileName)
{
    FIoResult = kIoDone;
    const QString name = FileName.toUpper();
    int32_t highest = 0;
    for (const TFileRec& f : FFiles) {
        // Names are compared in upper case, so assigning "a.txt" after "A.TXT" answers the same
        // number and leaves the file's lines and position alone.
        if (f.FileName == name)
            return f.iFile;
        highest = std::max(highest, f.iFile);
    }
    TFileRec rec;
    // One above the highest number in use, starting at 1: with files 1 and 3 open the next is 4,
    // so it cannot clash with a file still in the table.
    rec.iFile = highest + 1;
    rec.FileName = name;
    FFiles.push_back(std::move(rec));
    return highest + 1;
}

void TModuleFiles::Reset(TTecla3Fields* Document, int32_t pl)
{
    TFileRec* f = Find(pl);
    if (!f) {
        FIoResult = kIoNoFile;
        return;
    }
    QString text;
    // Without such a stream the lines already in memory stay and are only rewound; a file that has
    // none yet remains unopened, and ReadLn then answers kIoNotOpen.
    if (Document && Document->ModuleStreamText(f->FileName, text)) {
        if (!f->str)
            f->str = std::make_unique<QStringList>();
        *f->str = StreamTextToFileLines(text);
    }
    f->iStr = 0;
    FIoResult = kIoDone;
}

void TModuleFiles::Rewrite(int32_t pl)
{
    TFileRec* f = Find(pl);
    if (!f) {
        FIoResult = kIoNoFile;
        return;
    }
    if (!f->str)
        f->str = std::make_unique<QStringList>();
    f->str->clear();
    f->iStr = 0;
    // Marked even before a line is written, so that CloseFile stores the emptied file too. Until
    // then the document's stream is untouched.
    f->modified = true;
    FIoResult = kIoDone;
}

QString TModuleFiles::ReadLn(int32_t pl)
{
    FIoResult = kIoDone;
    TFileRec* f = Find(pl);
    if (!f) {
        FIoResult = kIoNoFile;
        return {};
    }
    if (!f->str) {
        FIoResult = kIoNotOpen;
        return {};
    }
    // With two lines the third call ends here and the position stays at 2. The empty answer looks
    // like an empty line, so only FIoResult tells them apart.
    if (f->iStr >= f->str->size()) {
        FIoResult = kIoPastEnd;
        return {};
    }
    return f->str->at(f->iStr++);
}

void TModuleFiles::Writeln(int32_t pl, const QString& tx)
{
    FIoResult = kIoDone;
    TFileRec* f = Find(pl);
    if (!f) {
        FIoResult = kIoNoFile;
        return;
    }
    if (f->str)
        f->str->append(tx);
    else
        FIoResult = kIoNotOpen;
    f->modified = true;
}

bool TModuleFiles::Eof(int32_t pl)
{
    FIoResult = kIoDone;
    TFileRec* f = Find(pl);
    if (!f) {
        FIoResult = kIoNoFile;
        return true;
    }
    // An unopened file counts as ended, as an unknown number does above, so a loop that reads
    // until Eof stops.
    return !(f->str && f->iStr < f->str->size());
}

void TModuleFiles::CloseFile(TTecla3Fields* Document, int32_t pl, bool SaveNow)
{
    FIoResult = kIoDone;
    const auto it =
        std::find_if(FFiles.begin(), FFiles.end(), [&](const TFileRec& f) { return f.iFile == pl && f.modified; });
    if (it == FFiles.end()) {
        // A file only read stays assigned.
        FIoResult = kIoNoFile;
        return;
    }
    // The name and the lines are taken out first, because erasing destroys the record they belong
    // to. The number is free again afterwards.
    const QString name = it->FileName;
    const bool written = bool(it->str);
    const QString text = written ? FileLinesToStreamText(*it->str) : QString();
    FFiles.erase(it);
    if (written && Document) {
        Document->SetModuleStreamText(name, text);
        if (SaveNow)
            Document->SaveModuleStream(name);
    }
}

// --- The call-back object's slots --------------------------------------------------------

int32_t TPolaFormul_implement::GetDataStream(const TShortString* ASymbol, char* buf, int32_t maxLen) noexcept
{
    return Safely("GetDataStream", 0, [&] {
        QString text;
        // A missing document or stream reads as empty text: the module gets 0 and, if it gave a
        // buffer, a lone terminator.
        if (!FTecla3Fields || !FTecla3Fields->ModuleStreamText(FromShort(ASymbol), text))
            text.clear();
        return CopyStreamTextToBuffer(text, buf, maxLen);
    });
}

int32_t TPolaFormul_implement::SetDataStream(const TShortString* ASymbol, const char* buf) noexcept
{
    return Safely("SetDataStream", 0, [&] {
        const QString text = buf ? platform::DecodeCp1250(QByteArrayView(buf, qsizetype(std::strlen(buf)))) : QString();
        if (FTecla3Fields)
            FTecla3Fields->SetModuleStreamText(FromShort(ASymbol), text);
        return int32_t(text.size());
    });
}

void TPolaFormul_implement::AssignFile(int32_t* pl, const char16_t* FileName) noexcept
{
    Safely("AssignFile", 0, [&] {
        const int32_t number = FFiles.AssignFile(FromWide(FileName));
        if (pl)
            *pl = number;
        return 0;
    });
}

void TPolaFormul_implement::AssignFileA(int32_t* pl, const TShortString* FileName) noexcept
{
    const QString name = Safely("AssignFileA", QString(), [&] { return FromShort(FileName); });
    // The pointer is into name's own storage, so name has to be a local that outlives the call.
    AssignFile(pl, reinterpret_cast<const char16_t*>(name.utf16()));
}

void TPolaFormul_implement::Reset(int32_t pl) noexcept
{
    // The table's Reset returns nothing; the comma supplies the value that Safely has to return.
    // The slots below do the same.
    Safely("Reset", 0, [&] { return FFiles.Reset(FTecla3Fields, pl), 0; });
}

void TPolaFormul_implement::Rewrite(int32_t pl) noexcept
{
    Safely("Rewrite", 0, [&] { return FFiles.Rewrite(pl), 0; });
}

void TPolaFormul_implement::ReadLn(int32_t pl, TWideStr* tx) noexcept
{
    Safely("ReadLn", 0, [&] {
        const QString line = FFiles.ReadLn(pl);
        if (tx) {
            // The module's previous string is released here, so *tx must be initialised before the
            // call.
            FzWideStrFree(*tx);
            *tx = FzWideStrAlloc(reinterpret_cast<const char16_t*>(line.utf16()), int32_t(line.size()));
        }
        return 0;
    });
}

void TPolaFormul_implement::ReadLnA(int32_t pl, uint8_t* tx, int32_t capacity) noexcept
{
    Safely("ReadLnA", 0, [&] {
        const QByteArray bytes = platform::EncodeCp1250(FFiles.ReadLn(pl));
        if (tx) {
            // The length has to fit the single byte tx[0], hence the limit of 255; tx needs
            // capacity + 1 bytes. With capacity 80 a line of 100 bytes is cut to 80, and the rest
            // is lost because ReadLn has already moved on.
            const int32_t n = int32_t(std::clamp<qsizetype>(bytes.size(), 0, std::clamp(capacity, 0, 255)));
            tx[0] = uint8_t(n);
            std::memcpy(tx + 1, bytes.constData(), size_t(n));
        }
        return 0;
    });
}

void TPolaFormul_implement::Writeln(int32_t pl, const char16_t* tx) noexcept
{
    Safely("Writeln", 0, [&] { return FFiles.Writeln(pl, FromWide(tx)), 0; });
}

void TPolaFormul_implement::WritelnA(int32_t pl, const TShortString* tx) noexcept
{
    Safely("WritelnA", 0, [&] { return FFiles.Writeln(pl, FromShort(tx)), 0; });
}

bool TPolaFormul_implement::Eof(int32_t pl) noexcept
{
    return Safely("Eof", true, [&] { return FFiles.Eof(pl); });
}

void TPolaFormul_implement::CloseFile(int32_t pl) noexcept
{
    // Once FModuleDestroyed is set, the stream is also saved at once instead of only being set in
    // the document.
    Safely("CloseFile", 0, [&] { return FFiles.CloseFile(FTecla3Fields, pl, FModuleDestroyed), 0; });
}

int32_t TPolaFormul_implement::IoResult() noexcept
{
    return FFiles.IoResult();
}

} // namespace calc
