#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <cstring>

namespace modules {

// A definition text split at its CR LF line ends; a text ending with one gives no
// empty last line.
QStringList SplitDefinitionLines(QStringView Text);

// The lines of a form definition as they are written: one growing text in which every
// line ends with CR LF. An element writes its line straight into the text (Append...,
// then EndLine), so a line costs no string of its own; a page holds thousands of them.
// The finished text is handed out once (Text, TakeText).
class TDefinitionLines
{
public:
    TDefinitionLines() = default;
    TDefinitionLines(const TDefinitionLines&) = delete;
    TDefinitionLines& operator=(const TDefinitionLines&) = delete;

    // A whole line.
    void Add(QStringView Line)
    {
        Append(Line);
        EndLine();
    }
    void Add(QLatin1StringView Line)
    {
        Append(Line);
        EndLine();
    }

    TDefinitionLines& Append(QStringView Text)
    {
        const size_t n = size_t(Text.size());
        if (n == 0)
            return *this; // an empty view may have no characters to copy from
        std::memcpy(Room(n), Text.utf16(), n * sizeof(char16_t));
        FUsed += n;
        return *this;
    }
    TDefinitionLines& Append(QLatin1StringView Text)
    {
        const size_t n = size_t(Text.size());
        char16_t* p = Room(n);
        for (size_t i = 0; i < n; ++i)
            p[i] = char16_t(uchar(Text.data()[i]));
        FUsed += n;
        return *this;
    }
    TDefinitionLines& Append(char16_t C)
    {
        *Room(1) = C;
        ++FUsed;
        return *this;
    }
    // The decimal text of V.
    TDefinitionLines& AppendNum(int64_t V);
    // The values separated by commas.
    template <class T>
    TDefinitionLines& AppendNums(const T* Values, size_t Count)
    {
        for (size_t i = 0; i < Count; ++i) {
            if (i > 0)
                Append(u',');
            AppendNum(Values[i]);
        }
        return *this;
    }
    // Text escaped as the form definition escapes its values (TextToXML).
    TDefinitionLines& AppendXML(QStringView Text);

    void EndLine()
    {
        char16_t* p = Room(2);
        p[0] = u'\r';
        p[1] = u'\n';
        FUsed += 2;
        ++FCount;
    }

    // The number of lines ended.
    int Count() const { return FCount; }
    bool IsEmpty() const { return FUsed == 0; }
    QStringView View() const { return QStringView(FBuffer, qsizetype(FUsed)); }
    QString Text() const { return View().toString(); }
    // The text, leaving the lines empty.
    QString TakeText();
    // The lines without their line ends (a line may hold line breaks of its own only
    // where a text added as one line held them).
    QStringList Lines() const { return SplitDefinitionLines(View()); }

private:
    // Room for N more characters at the end.
    char16_t* Room(size_t N)
    {
        if (FCapacity - FUsed < N)
            Grow(N);
        return FBuffer + FUsed;
    }
    void Grow(size_t N);

    // The text is written into a string sized ahead of the characters written, so
    // that taking it costs no copy; FBuffer points at its characters.
    QString FText;
    char16_t* FBuffer = nullptr;
    size_t FUsed = 0;
    size_t FCapacity = 0;
    int FCount = 0;
};

} // namespace modules
