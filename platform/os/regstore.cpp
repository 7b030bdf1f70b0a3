/*
 * Keeps a Windows-style registry in two .reg text files, a user hive and a machine hive. A typical
 * call locks the store's mutex, picks the hive by root, rereads its file if the stamp changed, and
 * looks the key up by path in the parsed tree. Writes go on through Hive::Modify, which takes a
 * lock file, refreshes again, changes the tree and saves the whole file. Open keys hold a root, a
 * path and access bits instead of pointers, so they outlive a reload.
 */
#include "platform/os/regstore.h"
#include "platform/os/fileio.h"
#include "platform/os/regstore_p.h"
#include "platform/runtime/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// ---------------------------------------------------------------------------
// Value data

QByteArray RegStringData(QStringView text)
{
    // The zero fill supplies the terminator, as the loop writes just the text: "ab" gives the 6
    // bytes 61 00 62 00 00 00.
    QByteArray data(int((text.size() + 1) * 2), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), data.data() + 2 * i);
    return data;
}

QByteArray RegMultiStringData(const QStringList& texts)
{
    QByteArray data;
    for (const QString& text : texts)
        data += RegStringData(text);
    // One more zero unit closes the list: "a" and "b" take 4 bytes each and 2 for the end, 10 in
    // all; an empty list is the 2 bytes alone.
    data += QByteArray(2, '\0');
    return data;
}

QByteArray RegDWordData(uint32_t value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(value, data.data());
    return data;
}

QByteArray RegQWordData(uint64_t value)
{
    QByteArray data(8, '\0');
    qToLittleEndian<quint64>(value, data.data());
    return data;
}

namespace {

// The UTF-16 code units of data, up to (not including) its first zero unit.
QString UnitsUntilZero(const QByteArray& data, qsizetype from, qsizetype* next)
{
    QString text;
    qsizetype i = from;
    // An odd byte at the end is left out, since a unit needs two.
    for (; i + 1 < data.size(); i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(data.constData() + i);
        if (unit == 0) {
            // Step over the zero, so that *next is where the following text of a multi-string
            // starts.
            i += 2;
            break;
        }
        text += QChar(unit);
    }
    if (next)
        *next = i;
    return text;
}

} // namespace

QString RegDataToString(const QByteArray& data)
{
    return UnitsUntilZero(data, 0, nullptr);
}

QStringList RegDataToMultiString(const QByteArray& data)
{
    QStringList texts;
    qsizetype pos = 0;
    while (pos + 1 < data.size()) {
        QString text = UnitsUntilZero(data, pos, &pos);
        // An empty text is the list's closing zero, so bytes after it are not read. Data that
        // lacks the closing zero ends with the loop condition instead.
        if (text.isEmpty())
            break;
        texts << text;
    }
    return texts;
}

// The texts are shown to the user in Polish. Success gives an empty string, and a code without a
// case of its own is shown by its number.
QString RegErrorMessage(long code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return QString();
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("Nie można odnaleźć określonego pliku.");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("Odmowa dostępu.");
    case ERROR_INVALID_HANDLE:
        return QStringLiteral("Nieprawidłowe dojście.");
    case ERROR_INVALID_PARAMETER:
        return QStringLiteral("Parametr jest niepoprawny.");
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("Nie można zapisać rejestru konfiguracji, ponieważ jest zablokowany przez inny program!");
    case ERROR_MORE_DATA:
        return QStringLiteral("Więcej danych jest dostępnych.");
    case ERROR_BADDB:
        return QStringLiteral("Baza danych rejestru konfiguracji jest uszkodzona.");
    case ERROR_CANTWRITE:
        return QStringLiteral("Nie można zapisać klucza rejestru konfiguracji.");
    case ERROR_KEY_DELETED:
        return QStringLiteral("Niedozwolona operacja na kluczu rejestru, który został oznaczony do usunięcia.");
    default:
        return QStringLiteral("Błąd systemu nr %1.").arg(code);
    }
}

// ---------------------------------------------------------------------------
// The ".reg" text

namespace regfile {

// Searches in stored order; an empty name finds the default value. The pointer leads into values,
// so do not keep it across an insertion, an erasure or a reload.
Value* Key::FindValue(QStringView valueName)
{
    for (Value& value : values)
        if (AnsiSameText(value.name, valueName))
            return &value;
    return nullptr;
}

Key* Key::FindSubKey(QStringView keyName)
{
    auto it = subKeys.find(keyName.toString());
    return it == subKeys.end() ? nullptr : it->second.get();
}

// Finds or creates the child. Children are held by unique_ptr, so a reference to one stays good
// while siblings are added. The key's own name keeps the spelling of its creation, and that is
// what the file and EnumKeys show.
Key& Key::SubKey(const QString& keyName)
{
    auto& slot = subKeys[keyName];
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = keyName;
    }
    return *slot;
}

QStringList SplitPath(QStringView path)
{
    // Empty parts are dropped, so "\A\\B\" and "A\B" name the same key, and an empty path has no
    // parts and means the root itself.
    QStringList parts;
    for (QStringView part : path.split(u'\\', Qt::SkipEmptyParts))
        parts << part.toString();
    return parts;
}

// The file is made of lines of UTF-8 text: a line break in a name would split its line, and a lone
// surrogate has no UTF-8 form. An empty name passes, being that of the default value.
bool IsStorableName(QStringView name)
{
    for (QChar c : name)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return name.toString().isValidUtf16();
}

namespace {

constexpr QStringView kHeader = u"Windows Registry Editor Version 5.00";
constexpr int kHexLineWidth = 76; // where the registry editor wraps hex lists

QString Quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        // Backslash and quote get a backslash in front, which ReadQuoted takes off again: C:\x is
        // written as "C:\\x".
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// A string value that the quoted form holds exactly: whole code units, one zero at the
// end and none before it, no line break, well-formed UTF-16.
bool QuotableString(const QByteArray& data, QString* text)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    qsizetype next = 0;
    *text = UnitsUntilZero(data, 0, &next);
    return next == data.size() && IsStorableName(*text);
}

// Appends the bytes to line, which comes in holding the name and type prefix, as in "hex:01,ff".
// Breaks fall after a comma, once the line is longer than kHexLineWidth, and leave a "\" that
// tells Parse to join the next line.
QString HexList(QString line, const QByteArray& data)
{
    QString out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        line += QString::number(uchar(data[i]), 16).rightJustified(2, u'0');
        if (i + 1 < data.size()) {
            line += u',';
            if (line.size() > kHexLineWidth) {
                out += line + QStringLiteral("\\\n");
                line = QStringLiteral("  ");
            }
        }
    }
    return out + line;
}

QString ValueLine(const Value& value)
{
    // The default value has an empty name and is written as a bare @, without quotes.
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : Quoted(value.name);
    QString text;
    if (value.type == REG_SZ && QuotableString(value.data, &text))
        return name + u'=' + Quoted(text);
    // The stored bytes are little-endian but the digits are written as a number: 0a 00 00 00
    // becomes dword:0000000a. A REG_DWORD of another length goes out as hex, so its bytes are
    // kept.
    if (value.type == REG_DWORD && value.data.size() == 4)
        return name + QStringLiteral("=dword:")
            + QString::number(qFromLittleEndian<quint32>(value.data.constData()), 16).rightJustified(8, u'0');
    // The general form carries the type in hexadecimal, so types without a short form survive
    // being saved and read again: type 7 is written as hex(7):.
    const QString prefix =
        value.type == REG_BINARY ? QStringLiteral("=hex:") : QStringLiteral("=hex(%1):").arg(value.type, 0, 16);
    return HexList(name + prefix, value.data);
}

void FormatKey(const Key& key, const QString& path, bool isRoot, QString& out)
{
    // A key without values still gets its line, or it would be lost at the next load. The root
    // needs none unless it holds values, since Parse starts from an existing root.
    if (!isRoot || !key.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const Value& value : key.values)
            out += ValueLine(value) + u'\n';
        out += u'\n';
    }
    for (const auto& [name, sub] : key.subKeys)
        FormatKey(*sub, path + u'\\' + sub->name, false, out);
}

// Reads a quoted text at text[pos] (which is the opening quote); pos ends after the
// closing quote. False when the quote is not closed.
bool ReadQuoted(QStringView text, qsizetype& pos, QString& result)
{
    result.clear();
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        QChar c = text[i];
        // A backslash makes the next character literal, whatever it is, so an escaped quote does
        // not end the text.
        if (c == u'\\' && i + 1 < text.size()) {
            result += text[++i];
        } else if (c == u'"') {
            pos = i + 1;
            return true;
        } else {
            result += c;
        }
    }
    return false;
}

bool ReadHexBytes(QStringView list, QByteArray& data)
{
    data.clear();
    const QString compact = list.toString().remove(u' ').remove(u'\t');
    // No digits at all is valid: it stands for a value with empty data, as HexList writes it.
    if (compact.isEmpty())
        return true;
    for (QStringView item : QStringView(compact).split(u',')) {
        bool ok = false;
        const uint byte = item.toUInt(&ok, 16);
        // An item has one or two digits; an empty one, as in "01,,02" or after a trailing comma,
        // fails the conversion.
        if (!ok || item.size() > 2)
            return false;
        data += char(byte);
    }
    return true;
}

// Reads the data part of a value line ("\"text\"", "dword:...", "hex...:...").
bool ReadData(QStringView text, Value& value, QString& why)
{
    // Fills in the value's type and data. On failure why holds the reason and the value may be
    // half filled, so Parse drops it.
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        QString s;
        // Nothing but white space may follow the closing quote.
        if (!ReadQuoted(text, pos, s) || !text.mid(pos).trimmed().isEmpty()) {
            why = QStringLiteral("unterminated text");
            return false;
        }
        value.type = REG_SZ;
        value.data = RegStringData(s);
        return true;
    }
    if (text.startsWith(u"dword:", Qt::CaseInsensitive)) {
        QStringView digits = text.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // The length is checked as well as the conversion, so more than 8 digits are refused even
        // when the extra ones are zeros.
        if (!ok || digits.isEmpty() || digits.size() > 8) {
            why = QStringLiteral("bad dword");
            return false;
        }
        value.type = REG_DWORD;
        value.data = RegDWordData(number);
        return true;
    }
    if (text.startsWith(u"hex", Qt::CaseInsensitive)) {
        QStringView rest = text.mid(3);
        uint type = REG_BINARY;
        if (rest.startsWith(u'(')) {
            const qsizetype close = rest.indexOf(u')');
            bool ok = false;
            // The bracket must close and hold something: for "hex():" close is 1 and for a missing
            // ")" it is -1. Both leave ok false and are refused.
            type = close > 1 ? rest.mid(1, close - 1).toUInt(&ok, 16) : 0;
            if (!ok) {
                why = QStringLiteral("bad value type");
                return false;
            }
            rest = rest.mid(close + 1);
        }
        if (!rest.startsWith(u':') || !ReadHexBytes(rest.mid(1), value.data)) {
            why = QStringLiteral("bad hexadecimal data");
            return false;
        }
        value.type = type;
        return true;
    }
    why = QStringLiteral("unknown value form");
    return false;
}

} // namespace

QString Format(const Key& root, QStringView rootName)
{
    QString out = kHeader.toString() + QStringLiteral("\n\n");
    FormatKey(root, rootName.toString(), true, out);
    return out;
}

// Reads the text into root and goes on after a bad line, so the tree gets what is readable while
// the result is false. Error receives the first problem with its line number counted from 1.
// Values are added to those root already has, so pass an empty key for a fresh load.
bool Parse(QStringView text, QStringView rootName, Key& root, QString* error)
{
    const QList<QStringView> lines = text.split(u'\n');
    QString firstError;
    auto fail = [&](qsizetype index, const QString& why) {
        if (firstError.isEmpty())
            firstError = QStringLiteral("line %1: %2").arg(index + 1).arg(why);
    };

    qsizetype i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    // Without the header nothing is read and root stays as it was.
    if (i >= lines.size() || lines[i].trimmed() != kHeader) {
        fail(i < lines.size() ? i : 0, QStringLiteral("the header \"%1\" is missing").arg(kHeader));
        if (error)
            *error = firstError;
        return false;
    }

    Key* current = nullptr;
    for (++i; i < lines.size(); ++i) {
        // Joining continued lines moves i forward; errors name the line where the value began.
        const qsizetype lineIndex = i;
        QString line = lines[i].trimmed().toString();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            // Cleared before the line is checked, so that the values below a bad key line are not
            // put into the key before it.
            current = nullptr;
            // A line starting "[-" is the registry editor's form for deleting a key, which has no
            // meaning in a stored hive.
            if (!line.endsWith(u']') || line.startsWith(u"[-")) {
                fail(lineIndex, QStringLiteral("bad key line"));
                continue;
            }
            QStringList parts = SplitPath(QStringView(line).mid(1, line.size() - 2));
            // The first part must be the hive's own root name; the rest are keys below it.
            // [HKEY_CURRENT_USER\A\B] leads to B inside A.
            if (parts.isEmpty() || !AnsiSameText(parts.first(), rootName)) {
                fail(lineIndex, QStringLiteral("a key outside %1").arg(rootName));
                continue;
            }
            parts.removeFirst();
            Key* key = &root;
            // Missing parents are created on the way, so a key's line need not come after its
            // parent's.
            for (const QString& part : parts)
                key = &key->SubKey(part);
            current = key;
            continue;
        }

        // Hex lists go on over lines that end with "\".
        while (line.endsWith(u'\\') && i + 1 < lines.size()) {
            // Drops the "\" and the next line's indentation: "hex:01,\" followed by "  02" becomes
            // "hex:01,02".
            line.chop(1);
            line += lines[++i].trimmed();
        }

        if (!current) {
            fail(lineIndex, QStringLiteral("a value outside any key"));
            continue;
        }
        Value value;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            // The name stays empty, which marks the default value.
            pos = 1;
        } else if (!line.startsWith(u'"') || !ReadQuoted(line, pos, value.name)) {
            fail(lineIndex, QStringLiteral("bad value name"));
            continue;
        }
        QStringView rest = QStringView(line).mid(pos).trimmed();
        if (!rest.startsWith(u'=')) {
            fail(lineIndex, QStringLiteral("\"=\" expected"));
            continue;
        }
        QString why;
        if (!ReadData(rest.mid(1).trimmed(), value, why)) {
            fail(lineIndex, why);
            continue;
        }
        // A name that occurs twice keeps its first place and spelling but takes the later data, so
        // one key does not hold two values of the same name.
        if (Value* existing = current->FindValue(value.name)) {
            existing->type = value.type;
            existing->data = value.data;
        } else {
            current->values.push_back(std::move(value));
        }
    }
    if (error)
        *error = firstError;
    return firstError.isEmpty();
}

} // namespace regfile

// ---------------------------------------------------------------------------
// One hive file

namespace {

using regfile::Key;
using regfile::Value;

// A read-only file system counts as refused access. Errors without a case, such as a full disk,
// become ERROR_CANTWRITE.
long CodeOfErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    default:
        return ERROR_CANTWRITE;
    }
}

// Whether the mode bits of st grant `bits` (of S_IWOTH | S_IXOTH...) to this process,
// without the superuser's exemption.
bool ModeGrants(const struct stat& st, mode_t otherBits)
{
    mode_t shift = 0;
    // One class of bits decides, as in the kernel: the owner is judged by the owner's bits even
    // when the group's or others' bits grant more.
    if (st.st_uid == geteuid()) {
        shift = 6;
    } else {
        bool inGroup = st.st_gid == getegid();
        if (!inGroup) {
            gid_t groups[256];
            // If getgroups fails, n is -1, the loop does not run and the bits for others apply.
            const int n = getgroups(256, groups);
            for (int k = 0; k < n && !inGroup; ++k)
                inGroup = groups[k] == st.st_gid;
        }
        shift = inGroup ? 3 : 0;
    }
    // Moves the bits from the place for others to the chosen class: S_IWOTH (02) shifted by 6 is
    // 0200, the owner's write bit. All the wanted bits must be set.
    const mode_t wanted = otherBits << shift;
    return (st.st_mode & wanted) == wanted;
}

// Holds an exclusive lock on "<hive file>.lock" while it lives, waiting for it while
// another writer holds it, but no longer than LockTimeout(): a writer that stopped
// holding it (a process suspended in a debugger) fails others' writes with
// ERROR_LOCK_VIOLATION, never blocks them for ever.
class FileLock
{
public:
    // A constructor returns no code, so the caller must check Error() before it relies on the
    // lock. The lock has a file of its own because Save replaces the hive file, and a lock belongs
    // to the opened file, not to its name.
    explicit FileLock(const QString& fileName, mode_t mode)
    {
        const QString lockName = fileName + QStringLiteral(".lock");
        fd_ = ::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd_ < 0) {
            error_ = CodeOfErrno(errno);
            return;
        }
        if (!LockFileWithinTimeout(fd_, TLockKind::Exclusive)) {
            // EAGAIN tells a lock still held when the time ran out from a real failure of the
            // call.
            if (errno == EAGAIN) {
                qCWarning(lcPlatform, "registry: %s stays locked by another program", qPrintable(lockName));
                error_ = ERROR_LOCK_VIOLATION;
            } else {
                error_ = CodeOfErrno(errno);
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    long Error() const { return error_; }

private:
    int fd_ = -1;
    long error_ = ERROR_SUCCESS;
};

// Creates folder and its missing parents.
long MakeFolders(const QString& folder, mode_t mode)
{
    // Grows the path one part at a time: "/a/b" makes "/a" and then "/a/b", while the relative
    // "a/b" makes "a" first. Folders that exist are passed over and keep their mode; the first
    // other failure ends the walk.
    QString path;
    const bool absolute = folder.startsWith(u'/');
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += (path.isEmpty() && !absolute ? QString() : QStringLiteral("/")) + part;
        if (::mkdir(QFile::encodeName(path).constData(), mode) < 0 && errno != EEXIST)
            return CodeOfErrno(errno);
    }
    return ERROR_SUCCESS;
}

// One .reg file and the tree parsed from it. It has no mutex of its own: RegStore calls it with
// the store's mutex held. Call Refresh before using Tree(), and make changes through Modify.
class Hive
{
public:
    Hive(HKEY root, QString rootName, QString fileName, bool userHive)
        : root_(root), rootName_(std::move(rootName)), fileName_(std::move(fileName)), userHive_(userHive)
    { }

    HKEY Root() const { return root_; }
    const QString& FileName() const { return fileName_; }
    Key& Tree() { return tree_; }

    // Brings the tree up to the file on disk; ERROR_ACCESS_DENIED when it cannot be read.
    long Refresh()
    {
        const QByteArray path = QFile::encodeName(fileName_);
        const TFileStamp now = FileStamp(fileName_);
        // An unchanged stamp spares the reading and parsing. The result of the last load is given
        // again, so a failed read does not pass for an empty hive.
        if (loaded_ && *loaded_ == now)
            return readError_;

        // Replacing the tree frees its keys: pointers to a Key or Value from before this call must
        // not be used after it.
        tree_ = Key();
        parseError_.clear();
        readError_ = ERROR_SUCCESS;
        loaded_ = now;
        // A hive without a file is an empty one, not an error; the first write creates it.
        if (!now.exists)
            return ERROR_SUCCESS;

        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            readError_ = CodeOfErrno(errno);
            return readError_;
        }
        QByteArray bytes;
        // The file may have been replaced between the stamp above and open. The stamp of the
        // opened file belongs to the bytes read here, so a later replacement is still noticed.
        if (const TFileStamp opened = FileStampOf(fd); opened.exists)
            loaded_ = opened;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readError_ = CodeOfErrno(errno);
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, n);
        }
        ::close(fd);
        // Bytes read before an error are not parsed; half a file would look like a hive with
        // missing keys.
        if (readError_ != ERROR_SUCCESS)
            return readError_;

        int bomLength = 0;
        const TTextEncoding encoding = DetectTextEncoding(bytes, &bomLength, TTextEncoding::UTF8);
        // The byte order mark is cut off first, because left in the text it would keep the first
        // line from matching the header.
        const QString text = DecodeText(QByteArrayView(bytes).sliced(bomLength), encoding);
        if (!regfile::Parse(text, rootName_, tree_, &parseError_)) {
            parseError_ = fileName_ + QStringLiteral(": ") + parseError_;
            qCWarning(lcPlatform, "registry: %s; the hive is read-only until it is mended", qPrintable(parseError_));
        }
        // A parse error still counts as success here: the part of the tree that could be read
        // serves queries, and parseError_ is what stops Modify.
        return ERROR_SUCCESS;
    }

    const QString& ParseError() const { return parseError_; }

    // The hive file's modification time in units of 100 ns since 1601, or 0 without a file. One
    // second after the start of 1970 gives (1 + 11644473600) * 10000000 = 116444736010000000.
    uint64_t FileTime() const
    {
        struct stat st;
        if (::stat(QFile::encodeName(fileName_).constData(), &st) != 0)
            return 0;
        constexpr int64_t kSecondsFrom1601 = 11644473600LL;
        return uint64_t(int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601) * 10000000u + uint64_t(st.st_mtim.tv_nsec / 100);
    }

    // Whether the mode bits let this process replace the hive file.
    bool Writable() const
    {
        struct stat st;
        // A missing file is no obstacle: then the folder alone decides.
        if (::stat(QFile::encodeName(fileName_).constData(), &st) == 0 && !ModeGrants(st, S_IWOTH))
            return false;
        // Replacing a file changes its folder, which therefore needs both write and search
        // permission, not just the file its write bit.
        const QString folder = QFileInfo(fileName_).absolutePath();
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
            return ModeGrants(st, S_IWOTH | S_IXOTH);
        return true; // the folder is made at the first write, which tells
    }

    // Applies change to the current tree under the file lock and writes the file when
    // change reports a modification. change returns a result code and must leave the
    // tree unchanged when it fails.
    long Modify(const std::function<long(Key&, bool&)>& change)
    {
        // Checked first, so that a refused write leaves no new folder or lock file behind.
        if (!Writable())
            return ERROR_ACCESS_DENIED;
        const QString folder = QFileInfo(fileName_).absolutePath();
        if (long rc = MakeFolders(folder, userHive_ ? 0700 : 0755); rc != ERROR_SUCCESS)
            return rc;
        // Held until the function returns, through the refresh, the change and the save. The order
        // matters: a tree read before the lock could lack another program's write, and saving it
        // would undo that write.
        FileLock lock(fileName_, userHive_ ? 0600 : 0644);
        if (lock.Error() != ERROR_SUCCESS)
            return lock.Error();
        if (long rc = Refresh(); rc != ERROR_SUCCESS)
            return rc;
        // The tree lacks the lines Parse could not read, so saving it would delete them from the
        // file.
        if (!parseError_.isEmpty())
            return ERROR_BADDB;

        bool modified = false;
        // A change that reports nothing modified ends here, without touching the file.
        if (long rc = change(tree_, modified); rc != ERROR_SUCCESS || !modified)
            return rc;
        const long rc = Save();
        if (rc != ERROR_SUCCESS)
            loaded_.reset(); // the tree holds a change the file lacks: read the file again
        return rc;
    }

private:
    // Writes the whole tree, not a difference. Modify calls it with the file lock held.
    long Save()
    {
        const QByteArray bytes = regfile::Format(tree_, rootName_).toUtf8();
        struct stat st;
        // An existing file keeps its permission bits. A new one is readable by its owner alone for
        // the user hive, by everyone for the machine hive.
        const mode_t mode = ::stat(QFile::encodeName(fileName_).constData(), &st) == 0 ? (st.st_mode & 07777)
                                                                                       : (userHive_ ? 0600 : 0644);
        if (const int err = ReplaceFile(fileName_, bytes, mode); err != 0)
            return CodeOfErrno(err);
        // Taken after the write, so that the next Refresh does not read back what the tree already
        // holds.
        loaded_ = FileStamp(fileName_);
        return ERROR_SUCCESS;
    }

    HKEY root_;
    QString rootName_;
    QString fileName_;
    // Chooses the modes of new files and folders: 0600 and 0700 when set, else 0644 and 0755.
    bool userHive_;
    // Matches the file whose stamp is in loaded_, apart from the time inside Modify between a
    // change and its save.
    Key tree_;
    std::optional<TFileStamp> loaded_; // none: never read, or to be read again
    // The result of the last load, which Refresh repeats while the stamp stays the same.
    long readError_ = ERROR_SUCCESS;
    // Not empty after a load with bad lines; Modify then refuses to write until a reload clears
    // it.
    QString parseError_;
};

// A folder counts only when it is absolute: a relative one would put the hive into
// whatever the current folder is.
QString AbsoluteFolder(const QString& folder)
{
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

// $HOME when it is absolute, else the home folder of the user's account; empty when
// neither is known.
QString HomeFolder()
{
    if (const QString home = AbsoluteFolder(qEnvironmentVariable("HOME")); !home.isEmpty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The result points into buffer, so the path is turned into a QString before the function
    // returns.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return AbsoluteFolder(QFile::decodeName(found->pw_dir));
    return QString();
}

QString DefaultUserFolder()
{
    // A relative XDG_CONFIG_HOME counts as unset, and the .config folder under the home folder is
    // used.
    QString base = AbsoluteFolder(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = HomeFolder() + QStringLiteral("/.config");
    return base + u'/' + QString::fromUtf16(kRegistryFolderName);
}

QString DefaultMachineFolder()
{
    return QStringLiteral("/etc/") + QString::fromUtf16(kRegistryFolderName);
}

bool WritesSomething(uint32_t access)
{
    // Either right is enough. OpenKey and CreateKey use this to refuse a writing handle at once
    // when the hive cannot be written.
    return access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
}

} // namespace

// ---------------------------------------------------------------------------
// The store

class RegStorePrivate
{
public:
    RegStorePrivate() { SetFolders(QString(), QString()); }

    // For each hive an absolute folder passed in wins, then the one named by the environment
    // variable, then the default. The variable can serve both, since the file names user.reg and
    // machine.reg differ.
    void SetFolders(QString userFolder, QString machineFolder)
    {
        const QString moved = AbsoluteFolder(qEnvironmentVariable(kRegistryDirVariable));
        userFolder = AbsoluteFolder(userFolder);
        machineFolder = AbsoluteFolder(machineFolder);
        if (userFolder.isEmpty())
            userFolder = moved.isEmpty() ? DefaultUserFolder() : moved;
        if (machineFolder.isEmpty())
            machineFolder = moved.isEmpty() ? DefaultMachineFolder() : moved;
        // A new Hive has loaded nothing, so its first use reads the file. Keys already open carry
        // on in the new folder, as they are looked up by root and path.
        user = std::make_unique<Hive>(HKEY_CURRENT_USER, QStringLiteral("HKEY_CURRENT_USER"),
                                      userFolder + QStringLiteral("/user.reg"), true);
        machine = std::make_unique<Hive>(HKEY_LOCAL_MACHINE, QStringLiteral("HKEY_LOCAL_MACHINE"),
                                         machineFolder + QStringLiteral("/machine.reg"), false);
    }

    Hive* HiveOf(HKEY root)
    {
        if (root == HKEY_CURRENT_USER)
            return user.get();
        if (root == HKEY_LOCAL_MACHINE)
            return machine.get();
        return nullptr;
    }

    // The key at path in hive's current tree, or nullptr.
    static Key* Find(Key& tree, QStringView path)
    {
        // An empty path returns the tree's root. The pointer is good until the hive reloads.
        Key* key = &tree;
        for (const QString& part : regfile::SplitPath(path)) {
            key = key->FindSubKey(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    // Resolves an open key for reading: refreshes its hive and finds it.
    long Resolve(const RegKey& handle, uint32_t needed, Hive*& hive, Key*& key)
    {
        hive = HiveOf(handle.root);
        if (!hive)
            return ERROR_INVALID_HANDLE;
        // All the needed bits must be in the handle; with needed 0 the test passes for every
        // handle.
        if ((handle.access & needed) != needed)
            return ERROR_ACCESS_DENIED;
        if (long rc = hive->Refresh(); rc != ERROR_SUCCESS)
            return rc;
        key = Find(hive->Tree(), handle.path);
        // The key existed when it was opened, so its absence now means that it was deleted since,
        // perhaps by another program.
        return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    }

    // Guards both hives and their replacement by SetFolders. It is not recursive, so a RegStore
    // method must not call another one that locks it.
    std::mutex mutex;
    std::unique_ptr<Hive> user;
    std::unique_ptr<Hive> machine;
};

RegStore::RegStore() : d(std::make_unique<RegStorePrivate>())
{ }
// Defined here, where RegStorePrivate is a complete type, as unique_ptr needs to delete it.
RegStore::~RegStore() = default;

RegStore& RegStore::Instance()
{
    static RegStore store;
    return store;
}

void SetRegistryFolders(const QString& userFolder, const QString& machineFolder)
{
    RegStore& store = RegStore::Instance();
    // The old hives are destroyed under the mutex, so a call running in another thread is finished
    // with them first.
    std::lock_guard guard(store.d->mutex);
    store.d->SetFolders(userFolder, machineFolder);
}

QString RegStore::HiveFileName(HKEY root) const
{
    std::lock_guard guard(d->mutex);
    Hive* hive = d->HiveOf(root);
    return hive ? hive->FileName() : QString();
}

QString RegStore::HiveError(HKEY root)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = d->HiveOf(root);
    if (!hive)
        return QString();
    // The result is ignored: a file that cannot be read has no parse error, and the answer is then
    // empty.
    hive->Refresh();
    return hive->ParseError();
}

long RegStore::OpenKey(HKEY root, QStringView path, uint32_t access, RegKey& key)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = d->HiveOf(root);
    if (!hive)
        return ERROR_INVALID_HANDLE;
    if (long rc = hive->Refresh(); rc != ERROR_SUCCESS)
        return rc;
    if (!RegStorePrivate::Find(hive->Tree(), path))
        return ERROR_FILE_NOT_FOUND;
    // Refused now instead of at the first write. SetValue and the deletions check again, since
    // permissions may change later.
    if (WritesSomething(access) && !hive->Writable())
        return ERROR_ACCESS_DENIED;
    // The path is stored in its normal form, without empty parts, and key is left alone on the
    // failures above.
    key = RegKey{root, regfile::SplitPath(path).join(u'\\'), access};
    return ERROR_SUCCESS;
}

long RegStore::CreateKey(HKEY root, QStringView path, uint32_t access, RegKey& key, bool* created)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = d->HiveOf(root);
    if (!hive)
        return ERROR_INVALID_HANDLE;
    const QStringList parts = regfile::SplitPath(path);
    // The names are checked before the lookup, because a missing key would be written to the file
    // under them.
    for (const QString& part : parts)
        if (!regfile::IsStorableName(part))
            return ERROR_INVALID_PARAMETER;
    if (long rc = hive->Refresh(); rc != ERROR_SUCCESS)
        return rc;
    bool made = false;
    if (!RegStorePrivate::Find(hive->Tree(), path)) {
        const long rc = hive->Modify([&](Key& tree, bool& modified) {
            Key* k = &tree;
            for (const QString& part : parts) {
                Key* sub = k->FindSubKey(part);
                // Only the missing part of the path is created: with A present, "A\B\C" adds B and
                // C. If another program has made them by now, modified stays false and nothing is
                // saved.
                if (!sub) {
                    sub = &k->SubKey(part);
                    modified = true;
                }
                k = sub;
            }
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
        // Modify has already checked that the hive can be written, so the test below is for an
        // existing key. Creating a missing key needs a writable hive even when the access asked
        // for is just reading.
        made = true;
    } else if (WritesSomething(access) && !hive->Writable()) {
        return ERROR_ACCESS_DENIED;
    }
    if (created)
        *created = made;
    key = RegKey{root, parts.join(u'\\'), access};
    return ERROR_SUCCESS;
}

long RegStore::QueryValue(const RegKey& handle, QStringView name, uint32_t* type, QByteArray* data)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = nullptr;
    Key* key = nullptr;
    if (long rc = d->Resolve(handle, KEY_QUERY_VALUE, hive, key); rc != ERROR_SUCCESS)
        return rc;
    const Value* value = key->FindValue(name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Both outputs are optional, so a caller can ask for the type alone or merely whether the
    // value exists.
    if (type)
        *type = value->type;
    if (data)
        *data = value->data;
    return ERROR_SUCCESS;
}

long RegStore::SetValue(const RegKey& handle, QStringView name, uint32_t type, const QByteArray& data)
{
    std::lock_guard guard(d->mutex);
    if (!regfile::IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    Hive* hive = nullptr;
    Key* key = nullptr;
    // Finds a missing key or right before Modify makes folders or takes the lock.
    if (long rc = d->Resolve(handle, KEY_SET_VALUE, hive, key); rc != ERROR_SUCCESS)
        return rc;
    return hive->Modify([&](Key& tree, bool& modified) {
        // Looked up again by path: Modify refreshes under the lock and may have rebuilt the tree,
        // which would leave the key found above dangling.
        Key* k = RegStorePrivate::Find(tree, handle.path);
        if (!k)
            return ERROR_KEY_DELETED;
        if (Value* value = k->FindValue(name)) {
            // Writing what is already there leaves the file and its time alone.
            if (value->type == type && value->data == data)
                return ERROR_SUCCESS;
            value->type = type;
            value->data = data;
        } else {
            k->values.push_back(Value{name.toString(), type, data});
        }
        modified = true;
        return ERROR_SUCCESS;
    });
}

long RegStore::DeleteValue(const RegKey& handle, QStringView name)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = nullptr;
    Key* key = nullptr;
    if (long rc = d->Resolve(handle, KEY_SET_VALUE, hive, key); rc != ERROR_SUCCESS)
        return rc;
    // Answers for an absent value without taking the file lock.
    if (!key->FindValue(name))
        return ERROR_FILE_NOT_FOUND;
    return hive->Modify([&](Key& tree, bool& modified) {
        Key* k = RegStorePrivate::Find(tree, handle.path);
        if (!k)
            return ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (AnsiSameText(it->name, name)) {
                // Erasing invalidates the iterator, so the loop must be left at once.
                k->values.erase(it);
                modified = true;
                return ERROR_SUCCESS;
            }
        }
        // The value was there before the lock was taken, but another program removed it meanwhile.
        return ERROR_FILE_NOT_FOUND;
    });
}

long RegStore::DeleteKey(const RegKey& handle, QStringView subKey)
{
    std::lock_guard guard(d->mutex);
    Hive* hive = nullptr;
    Key* key = nullptr;
    // Asks for no right of the handle; whether the deletion is allowed is left to the check of the
    // hive file in Modify.
    if (long rc = d->Resolve(handle, 0, hive, key); rc != ERROR_SUCCESS)
        return rc;
    const QStringList parts = regfile::SplitPath(subKey);
    if (parts.isEmpty())
        return ERROR_INVALID_PARAMETER; // a key cannot delete itself through its own handle
    // The last part names the key to delete, those before it lead to its parent: from handle "A",
    // "B\C" looks for C in "A\B". With a root handle the path starts with "\", which SplitPath
    // ignores.
    QString parentPath = handle.path;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        parentPath += u'\\' + parts[i];
    return hive->Modify([&](Key& tree, bool& modified) {
        Key* parent = RegStorePrivate::Find(tree, parentPath);
        Key* target = parent ? parent->FindSubKey(parts.last()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        // Keys are deleted from the bottom up: one that still has sub-keys is refused, while its
        // values do not matter and go with it.
        if (!target->subKeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->subKeys.erase(parts.last());
        modified = true;
        return ERROR_SUCCESS;
    });
}

long RegStore::EnumKeys(const RegKey& handle, QStringList& names)
{
    std::lock_guard guard(d->mutex);
    // Cleared before the checks, so a failure leaves an empty list and not the caller's old names.
    names.clear();
    Hive* hive = nullptr;
    Key* key = nullptr;
    if (long rc = d->Resolve(handle, KEY_ENUMERATE_SUB_KEYS, hive, key); rc != ERROR_SUCCESS)
        return rc;
    // The names come in the map's order, in the spelling stored in the key itself.
    for (const auto& [folded, sub] : key->subKeys)
        names << sub->name;
    return ERROR_SUCCESS;
}

long RegStore::EnumValues(const RegKey& handle, QStringList& names)
{
    std::lock_guard guard(d->mutex);
    names.clear();
    Hive* hive = nullptr;
    Key* key = nullptr;
    if (long rc = d->Resolve(handle, KEY_QUERY_VALUE, hive, key); rc != ERROR_SUCCESS)
        return rc;
    // In the order of the file, new values last. The default value appears as an empty name.
    for (const Value& value : key->values)
        names << value.name;
    return ERROR_SUCCESS;
}

long RegStore::QueryInfoKey(const RegKey& handle, RegKeyInfo& info)
{
    std::lock_guard guard(d->mutex);
    info = RegKeyInfo();
    Hive* hive = nullptr;
    Key* key = nullptr;
    if (long rc = d->Resolve(handle, KEY_QUERY_VALUE, hive, key); rc != ERROR_SUCCESS)
        return rc;
    info.subKeys = uint32_t(key->subKeys.size());
    // Name lengths count UTF-16 units without a terminating zero, whereas maxValueLen below counts
    // bytes of data. A key with no children or values leaves them as RegKeyInfo() set them.
    for (const auto& [folded, sub] : key->subKeys)
        info.maxSubKeyLen = std::max(info.maxSubKeyLen, uint32_t(sub->name.size()));
    info.values = uint32_t(key->values.size());
    for (const Value& value : key->values) {
        info.maxValueNameLen = std::max(info.maxValueNameLen, uint32_t(value.name.size()));
        info.maxValueLen = std::max(info.maxValueLen, uint32_t(value.data.size()));
    }
    // The file keeps no time per key, so keys of one hive all report the time of its last save.
    info.lastWriteTime = hive->FileTime();
    return ERROR_SUCCESS;
}

} // namespace platform
