#pragma once

// The files a module reads and writes through its call-back object: a "file" is a
// data stream of the document whose symbol is the file's name in upper case, its
// lines kept as one comma text. Nothing touches the disk. Every operation reports
// through IoResult: 0 done, 100 read past the last line, 102 no file of that number,
// 103 the file is not opened.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace calc {

class TTecla3Fields;

// The lines of a file as a stream's text (comma text: a line holding a blank, a comma
// or a double quote is quoted, inner quotes doubled) and back.
QString FileLinesToStreamText(const QStringList& Lines);
QStringList StreamTextToFileLines(const QString& Text);

// Copies Text, in the 8-bit code page, into buf: at most maxLen characters and a
// terminating zero (buf holds maxLen + 1 bytes); the number of characters copied.
int32_t CopyStreamTextToBuffer(const QString& Text, char* buf, int32_t maxLen);

struct TFileRec
{
    int32_t iFile = 0;
    QString FileName;
    std::unique_ptr<QStringList> str; // the lines while the file is open
    int32_t iStr = 0;
    bool modified = false;
};

class TModuleFiles
{
public:
    // The number of the file of that name, assigned when new (one more than the
    // largest in use).
    int32_t AssignFile(const QString& FileName);
    // Opens the file for reading from the document's stream of its name (Document may
    // be null: no stream).
    void Reset(TTecla3Fields* Document, int32_t pl);
    void Rewrite(int32_t pl);
    QString ReadLn(int32_t pl);
    void Writeln(int32_t pl, const QString& tx);
    bool Eof(int32_t pl);
    // Writes a written file's lines into the document's stream and forgets the file;
    // with SaveNow the stream goes to the store at once.
    void CloseFile(TTecla3Fields* Document, int32_t pl, bool SaveNow);
    int32_t IoResult() const { return FIoResult; }
    int32_t Count() const { return int32_t(FFiles.size()); }

private:
    TFileRec* Find(int32_t pl);
    std::vector<TFileRec> FFiles;
    int32_t FIoResult = 0;
};

} // namespace calc
