// Scripted drawing: the page procedures of the scripted test module replay the drawing
// lines of its script, so that every drawing call-back of the program can be driven
// through a loaded module, in both text modes. A drawing line is
//
//     @<page>/<pass> <operation> [name=value ...] [| <record> | <record> ...]
//
// The operation is named as in IDruk_Formularz; an ANSI module calls the twin of
// IDruk_FormularzA. Open-array operations get the records and their highest index,
// those ending in 0 the records and their count (ile=<n> passes another count, and
// the argument "nil" passes no array). A record is its fields in declaration order,
// separated by blanks; texts are "quoted" (\n, \", \\ escapes; nil for a null
// pointer; b:<hex> for raw 8-bit bytes in ANSI mode). The record arrays live only
// during the call, as a module's stack arrays would.
//
// Records by operation:
//   PrzegladajNumeryPol    nrPola podnumer text
//   PrzegladajSymbolePol   nrPola podnumer symbol sekcja sekcjaWartosc sekcjaWartoscHi
//   PrzegladajTekstyDoPol  nrPola podnumer text strKodowa
//   PrzegladajTypyPol[0]   nrPola typ zaokr dokl obcGr skladDaty
//   RysujKreski[0], RysujRectangle[0]   x1 y1 x2 y2 gr
//   RysujObszary[0]        x1 y1 x2 y2                       (wzor=)
//   RysujOpisyPol[0|1], RysujTeksty[0|1]  x1 y1 x2 tw akapit szerZnaku tx nrRes
//                                                            (szer= wys= gr= kat=)
//   RysujRamki[0]          nrp nrRamki x1 y1 gr p typ        (szer= wys= nrf=)
//   RysujRysunki           x1 y1 x2 y2 nazwa                 (tlo= dane=)
//   RysujTekstyWPolach[0|Ex|Ex0]  nrp xl xp xs y1 maxLin maxZn paramPola maskaHi
//                                           (szer= wys= wyr= nrf= rowno= grKratki=)
// Every operation takes str= (default 0). Besides the call-backs:
//   GetrObject                the record object is asked for and released;
//   SetrObject nil|zeruj      hands back nothing, or the object ZerujDruk received;
//   rObject name=value ...    sets record-object properties (czcionka writes the font
//                             buffer; texts in the module's mode);
//   LogRObject name ...       logs "R name=value" for each property named.
// After a data-field call the module logs "maxZn=<values>" of its own records.

#include "scripted.h"

#include "sdk/modulekit/modulekit.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace scripted {

namespace {

using namespace interfaces;

// One parsed drawing line. Records stay lists of text tokens until the replay, because only there
// do the operation and the text mode decide which binary record they become.
struct TDrawCall
{
    // Page and pass are compared with those of the running page procedure.
    int page = 0;
    int pass = 0;
    std::string op;
    std::map<std::string, std::string> args;
    std::vector<std::vector<std::string>> records;
};

// The list shared by the whole file: AddDrawingLine appends to it, and RunPage and DrawingPageProc
// read it. Its order is the order of the script, which is also the order of the replay.
std::vector<TDrawCall>& Calls()
{
    static std::vector<TDrawCall> calls;
    return calls;
}

// Set by RememberZerujDruk and handed back by "SetrObject zeruj". No reference is taken on it
// here, so it is valid only as long as its owner keeps the object alive.
IInterface* g_zerujObject = nullptr;

// Blank-separated tokens; a double-quoted token keeps its quotes (to tell a text from
// a number) with its escapes resolved.
std::vector<std::string> Tokens(const std::string& text)
{
    // The text 10 "a b" x="c d" gives three tokens: 10, then "a b" with its quotes, then x="c d".
    // A quote may open in the middle of a token, which is what keeps an argument with a blank in
    // its value together.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        // A carriage return counts as a blank, so script lines with Windows line ends leave no
        // stray character on their last token.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i >= text.size())
            break;
        std::string token;
        bool quoted = false;
        // Blanks end a token only outside quotes. If the closing quote is missing, the token runs
        // to the end of the text.
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t' && text[i] != '\r'))) {
            const char c = text[i++];
            if (c == '"') {
                quoted = !quoted;
                token += c;
            } else if (quoted && c == '\\' && i < text.size()) {
                // Escapes count only inside quotes. Apart from \n and \t, the escaped character
                // stands for itself, so \" adds a quote without closing the text.
                const char e = text[i++];
                token += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                token += c;
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Base 0 lets the prefix choose the notation: 0x10 is 16 and 010 is octal 8. A token that does not
// start with a number gives 0. Callers then cut the result to the width of their field.
long long Num(const std::string& s)
{
    return std::strtoll(s.c_str(), nullptr, 0);
}

int Arg(const TDrawCall& call, const char* name, int fallback = 0)
{
    // The fallback serves only a name that is absent; "ile=" with nothing after it gives 0.
    const auto it = call.args.find(name);
    return it == call.args.end() ? fallback : int(Num(it->second));
}

// Texts of one call, kept until the call returns.
struct TTexts
{
    // Which of the two vectors holds a text depends on its encoding: UTF-16 in wide, 8-bit in
    // ansi.
    std::vector<std::u16string> wide;
    std::vector<std::string> ansi;

    // The pointer for a text token in the module's mode; null for nil.
    const void* Of(const std::string& token)
    {
        // The quotes kept by Tokens matter here: nil is a null pointer, while "nil" in quotes is a
        // text of three letters.
        if (token == "nil")
            return nullptr;
        // Two hex digits make a byte, with no conversion: b:4142 gives the bytes 41 and 42. A
        // single digit left at the end is dropped.
        if (token.rfind("b:", 0) == 0) {
            std::string bytes;
            for (size_t i = 2; i + 1 < token.size(); i += 2)
                bytes += char(std::strtol(token.substr(i, 2).c_str(), nullptr, 16));
            ansi.push_back(bytes);
            return ansi.back().c_str();
        }
        std::string text = token;
        // An unquoted token is accepted as a text too and taken as it stands.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        if (Wide()) {
            wide.push_back(modulekit::Utf8ToUtf16(text));
            return wide.back().c_str();
        }
        // The script is UTF-8, so a text for an ANSI module goes through UTF-16 to code page 1250.
        ansi.push_back(modulekit::Utf16ToCp1250(modulekit::Utf8ToUtf16(text)));
        return ansi.back().c_str();
    }

    // Growing a vector would move its strings, and short ones keep their characters inside the
    // string object, so pointers already stored in records would dangle. One call must therefore
    // stay within 4096 texts of each kind.
    TTexts()
    {
        // Pointers into the vectors must stay put while records are built.
        wide.reserve(4096);
        ansi.reserve(4096);
    }
};

// A record may leave out its last fields. A number then becomes 0, but a text field becomes the
// text 0; a null pointer has to be written as nil.
std::string Field(const std::vector<std::string>& record, size_t i)
{
    return i < record.size() ? record[i] : std::string("0");
}

// Keeps the records together with the texts they point to, so that both live exactly as long as
// each other.
template <class R>
struct TBuilt
{
    std::vector<R> records;
    TTexts texts;
};

// --- Record builders ----------------------------------------------------------------------

void Build(const std::vector<std::string>& f, tRekKreski& r, TTexts&)
{
    // BuildAll picks the Build overload by record type. Fields are read by position and cut to 16
    // bits, so 70000 would arrive as 4464. The texts parameter is unnamed in overloads whose
    // record takes no text from it.
    r = tRekKreski{int16_t(Num(Field(f, 0))), int16_t(Num(Field(f, 1))), int16_t(Num(Field(f, 2))),
                   int16_t(Num(Field(f, 3))), int16_t(Num(Field(f, 4)))};
}

void Build(const std::vector<std::string>& f, tRekObszarow& r, TTexts&)
{
    r = tRekObszarow{int16_t(Num(Field(f, 0))), int16_t(Num(Field(f, 1))), int16_t(Num(Field(f, 2))),
                     int16_t(Num(Field(f, 3)))};
}

void Build(const std::vector<std::string>& f, tRekTekstow& r, TTexts& t)
{
    // Clears the padding and whatever is not assigned below, so the record carries no leftover
    // bytes into the call.
    std::memset(&r, 0, sizeof r);
    r.x1 = int16_t(Num(Field(f, 0)));
    r.y1 = int16_t(Num(Field(f, 1)));
    r.x2 = int16_t(Num(Field(f, 2)));
    // The character is given by its code, such as 65 for A; a letter written here would read as 0.
    r.tw = char16_t(Num(Field(f, 3)));
    r.akapit = uint16_t(Num(Field(f, 4)));
    r.szerZnaku = int16_t(Num(Field(f, 5)));
    // The cast holds because Of returns UTF-16 for ordinary texts in wide mode, and Replay builds
    // this record only when it has the wide interface.
    r.tx = static_cast<const char16_t*>(t.Of(Field(f, 6)));
    r.nrRes = int16_t(Num(Field(f, 7)));
}

void Build(const std::vector<std::string>& f, tRekTekstowA& r, TTexts& t)
{
    // The ANSI twin takes the same fields in the same order, but its character is a single byte
    // and its text is 8-bit.
    std::memset(&r, 0, sizeof r);
    r.x1 = int16_t(Num(Field(f, 0)));
    r.y1 = int16_t(Num(Field(f, 1)));
    r.x2 = int16_t(Num(Field(f, 2)));
    r.tw = char(Num(Field(f, 3)));
    r.akapit = uint16_t(Num(Field(f, 4)));
    r.szerZnaku = int16_t(Num(Field(f, 5)));
    r.tx = static_cast<const char*>(t.Of(Field(f, 6)));
    r.nrRes = int16_t(Num(Field(f, 7)));
}

void Build(const std::vector<std::string>& f, tRekProstokatow& r, TTexts&)
{
    r.nrp = uint16_t(Num(Field(f, 0)));
    r.nrRamki = uint8_t(Num(Field(f, 1)));
    r.x1 = int16_t(Num(Field(f, 2)));
    r.y1 = int16_t(Num(Field(f, 3)));
    r.gr = int16_t(Num(Field(f, 4)));
    r.p = uint8_t(Num(Field(f, 5)));
    r.typ = uint8_t(Num(Field(f, 6)));
}

template <class R>
void BuildField(const std::vector<std::string>& f, R& r)
{
    // The wide and the ANSI field record have the same member names, so one template body fills
    // both. The two overloads below only make it reachable under the name Build.
    std::memset(&r, 0, sizeof r);
    r.nrp = uint16_t(Num(Field(f, 0)));
    r.xl = int16_t(Num(Field(f, 1)));
    r.xp = int16_t(Num(Field(f, 2)));
    r.xs = int16_t(Num(Field(f, 3)));
    r.y1 = int16_t(Num(Field(f, 4)));
    r.maxLin = uint8_t(Num(Field(f, 5)));
    r.maxZn = uint16_t(Num(Field(f, 6)));
    r.paramPola = uint8_t(Num(Field(f, 7)));
    r.maskaHi = uint8_t(Num(Field(f, 8)));
}

void Build(const std::vector<std::string>& f, tRekTekstowWPolach& r, TTexts&)
{
    BuildField(f, r);
}

void Build(const std::vector<std::string>& f, tRekTekstowWPolachA& r, TTexts&)
{
    BuildField(f, r);
}

void Build(const std::vector<std::string>& f, tRTypowPol& r, TTexts&)
{
    std::memset(&r, 0, sizeof r);
    r.nrPola = uint16_t(Num(Field(f, 0)));
    // Type and date parts are given as numbers, not as names.
    r.typ = tTypPola(Num(Field(f, 1)));
    // The only field here read as a decimal fraction, such as 0.01; Num would stop at the point.
    r.zaokr = std::strtold(Field(f, 2).c_str(), nullptr);
    r.dokl = uint8_t(Num(Field(f, 3)));
    r.obcGr = uint8_t(Num(Field(f, 4)));
    r.skladDaty = tSkladnikiDaty(Num(Field(f, 5)));
}

void Build(const std::vector<std::string>& f, tRekNumerowPol& r, TTexts& t)
{
    r.nrPola = uint16_t(Num(Field(f, 0)));
    r.podnumer = uint8_t(Num(Field(f, 1)));
    // The pointer in this record has no character type, so one record serves both modes and Of
    // decides what it points to.
    r.tx = t.Of(Field(f, 2));
}

void Build(const std::vector<std::string>& f, tRekSymboliPol& r, TTexts& t)
{
    r.nrPola = uint16_t(Num(Field(f, 0)));
    r.podnumer = uint8_t(Num(Field(f, 1)));
    // Symbol and section are two separate texts, and either may be nil.
    r.symbol = t.Of(Field(f, 2));
    r.sekcja = t.Of(Field(f, 3));
    r.sekcjaWartosc = uint16_t(Num(Field(f, 4)));
    r.sekcjaWartoscHi = uint8_t(Num(Field(f, 5)));
}

void Build(const std::vector<std::string>& f, tRekRysunkow& r, TTexts& t)
{
    std::memset(&r, 0, sizeof r);
    r.x1 = int16_t(Num(Field(f, 0)));
    r.y1 = int16_t(Num(Field(f, 1)));
    r.x2 = int16_t(Num(Field(f, 2)));
    r.y2 = int16_t(Num(Field(f, 3)));
    // The two reserved fields do not come from the script: they get fixed, different, non-zero
    // values, and the fifth script field is the name.
    r.reserved1 = 0xAB;
    r.nazwa = t.Of(Field(f, 4));
    r.reserved2 = 0xCD;
}

// A text record for a text of a field, and the record pointing at it.
struct TTekstyDoPolBuilt
{
    // Here a record points at a text record, which in turn points at the characters. All three
    // levels are kept in one object, so they stay valid together for the length of the call.
    std::vector<tRekTekstow> wide;
    std::vector<tRekTekstowA> ansi;
    std::vector<tRekTekstowDoPol> records;
    TTexts texts;
};

template <class R>
void BuildAll(const TDrawCall& call, TBuilt<R>& built)
{
    // The records get their final size first and are then filled in place. Their texts go into the
    // same object, so built has to outlive the call that receives the array.
    built.records.resize(call.records.size());
    for (size_t i = 0; i < call.records.size(); ++i)
        Build(call.records[i], built.records[i], built.texts);
}

// The array and the count or highest index a call passes.
template <class R>
R* ArrayOf(const TDrawCall& call, TBuilt<R>& built)
{
    // Null when the line says nil or has no records. The count is worked out separately, so "nil
    // ile=3" passes a null array together with a count of 3.
    return call.args.count("nil") || built.records.empty() ? nullptr : built.records.data();
}

int Count(const TDrawCall& call, size_t records)
{
    // The number of records unless ile= says otherwise, so a call can be made with a count that
    // differs from its array.
    return Arg(call, "ile", int(records));
}

int High(const TDrawCall& call, size_t records)
{
    // The highest index is one less than the count: three records give 2, none gives -1, and ile=5
    // gives 4.
    return Arg(call, "ile", int(records)) - 1;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The length is tested first, because the subtraction would wrap round for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// --- Record object -----------------------------------------------------------------------

std::string RObjectValue(IDruk_Formularz* w, IDruk_FormularzA* a, const std::string& name)
{
    // Reads one property through whichever interface is set; exactly one of w and a is expected to
    // be non-null. A missing object gives "<nil>" and an unknown name gives an empty text.
    auto num = [](long long v) { return std::to_string(v); };
    if (w) {
        // The object asked for is released once before the function returns, so texts have to be
        // copied into value before that.
        IRObject* r = w->GetrObject();
        if (!r)
            return "<nil>";
        std::string value;
        if (name == "kt")
            value = num(r->Get_kt());
        else if (name == "param")
            value = num(r->Get_param());
        else if (name == "nrKoloru")
            value = num(r->Get_nrKoloru());
        else if (name == "strKodowa")
            value = num(r->Get_strKodowa());
        else if (name == "bufTx")
            value = modulekit::Utf16ToUtf8(r->Get_bufTx());
        else if (name == "dlaSekcji")
            value = modulekit::Utf16ToUtf8(r->Get_dlaSekcji());
        else if (name == "czcionka")
            value = modulekit::Utf16ToUtf8(r->Get_czcionka());
        else if (name == "znakDec")
            value = num(r->Get_znakDec());
        else if (name == "zaokr") {
            // A stream prints the value in its short form, 0.01 as "0.01", where to_string would
            // always add six decimals.
            std::ostringstream s;
            s << double(r->Get_zaokr());
            value = s.str();
        }
        r->_Release();
        return value;
    }
    // Texts are converted from code page 1250, so the log is UTF-8 in both modes. The decimal sign
    // goes through uint8_t because char may be signed: code 160 would otherwise be logged as -96.
    IRObjectA* r = a->GetrObjectA();
    if (!r)
        return "<nil>";
    std::string value;
    if (name == "kt")
        value = num(r->Get_kt());
    else if (name == "param")
        value = num(r->Get_param());
    else if (name == "nrKoloru")
        value = num(r->Get_nrKoloru());
    else if (name == "strKodowa")
        value = num(r->Get_strKodowa());
    else if (name == "bufTx")
        value = modulekit::Utf16ToUtf8(modulekit::Cp1250ToUtf16(r->Get_bufTxA()));
    else if (name == "dlaSekcji")
        value = modulekit::Utf16ToUtf8(modulekit::Cp1250ToUtf16(r->Get_dlaSekcjiA()));
    else if (name == "czcionka")
        value = modulekit::Utf16ToUtf8(modulekit::Cp1250ToUtf16(r->Get_czcionkaA()));
    else if (name == "znakDec")
        value = num(uint8_t(r->Get_znakDecA()));
    else if (name == "zaokr") {
        std::ostringstream s;
        s << double(r->Get_zaokr());
        value = s.str();
    }
    r->_Release();
    return value;
}

std::string Unquoted(const std::string& s)
{
    // The length test keeps a lone quote character from being taken for an empty quoted text.
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

template <class RO>
void SetCommon(RO* r, const std::string& name, const std::string& value)
{
    // These setters have the same names in both interfaces, so one template serves both; the text
    // properties differ and are handled by the caller. An unknown name changes nothing.
    if (name == "nrKoloru")
        r->Set_nrKoloru(uint8_t(Num(value)));
    else if (name == "nrKoloruBrush")
        r->Set_nrKoloruBrush(uint8_t(Num(value)));
    else if (name == "stylBrush")
        r->Set_stylBrush(uint16_t(Num(value)));
    else if (name == "strKodowa")
        r->Set_strKodowa(int32_t(Num(value)));
    else if (name == "kt")
        r->Set_kt(uint16_t(Num(value)));
    else if (name == "param")
        r->Set_param(int32_t(Num(value)));
    else if (name == "wersjaDIG")
        r->Set_wersjaDIG(uint8_t(Num(value)));
    else if (name == "zaokr")
        r->Set_zaokr(std::strtold(value.c_str(), nullptr));
}

void SetRObject(IDruk_Formularz* w, IDruk_FormularzA* a, const std::map<std::string, std::string>& args)
{
    if (w) {
        IRObject* r = w->GetrObject();
        if (!r)
            return;
        // The arguments come from a map, so properties are set in alphabetical order and not in
        // the order of the line: czcionka comes before kt.
        for (const auto& [name, raw] : args) {
            const std::u16string text = modulekit::Utf8ToUtf16(Unquoted(raw));
            if (name == "czcionka") {
                // The font name is written straight into the object's buffer. 50 bytes are
                // cleared, which is 25 UTF-16 units, and at most 24 are copied, so a terminating
                // zero remains even after a long name is cut.
                std::memset(r->Get_czcionka(), 0, 50);
                std::memcpy(r->Get_czcionka(), text.c_str(), std::min<size_t>(text.size(), 24) * 2);
            } else if (name == "bufTx") {
                r->Set_bufTx(text.c_str());
            } else if (name == "dlaSekcji") {
                r->Set_dlaSekcji(text.c_str());
            } else if (name == "znakDec") {
                // Takes a character code, not a text: a comma is written as 44.
                r->Set_znakDec(char16_t(Num(raw)));
            } else {
                SetCommon(r, name, raw);
            }
        }
        r->_Release();
        return;
    }
    // The ANSI half follows the same steps with 8-bit texts, each converted once per argument
    // before its name is looked at.
    IRObjectA* r = a->GetrObjectA();
    if (!r)
        return;
    for (const auto& [name, raw] : args) {
        const std::string text = modulekit::Utf16ToCp1250(modulekit::Utf8ToUtf16(Unquoted(raw)));
        if (name == "czcionka") {
            std::memset(r->Get_czcionkaA(), 0, 50);
            // 49 of the 50 cleared bytes may be used. A name of 30 characters fits here, while the
            // wide buffer cuts it to 24.
            std::memcpy(r->Get_czcionkaA(), text.c_str(), std::min<size_t>(text.size(), 49));
        } else if (name == "bufTx") {
            r->Set_bufTxA(text.c_str());
        } else if (name == "dlaSekcji") {
            r->Set_dlaSekcjiA(text.c_str());
        } else if (name == "znakDec") {
            r->Set_znakDecA(char(Num(raw)));
        } else {
            SetCommon(r, name, raw);
        }
    }
    r->_Release();
}

// --- Replay ------------------------------------------------------------------------------

template <class R>
void LogMaxZn(const std::vector<R>& records)
{
    // Runs after the drawing call, on the array the call was given, so a value changed by the
    // program shows up: two records may log "maxZn=10,20". When nil was passed the numbers are
    // still those of the script.
    std::string line = "maxZn=";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i)
            line += ',';
        line += std::to_string(records[i].maxZn);
    }
    Log(line);
}

// Turns one line into one operation of the interface in use: w in wide mode, a in ANSI mode, the
// other being null. The branches build their records as locals, so arrays and texts disappear as
// soon as the call is over.
void Replay(const TDrawCall& call, IDruk_Formularz* w, IDruk_FormularzA* a)
{
    const std::string& op = call.op;
    const uint8_t str = uint8_t(Arg(call, "str"));
    // The suffix 0 selects the variant that takes a count; the others take the highest index.
    // Mixing up Count and High would be off by one record.
    const bool zero = EndsWith(op, "0");
    if (op == "GetrObject") {
        // Both sides are cast to the common base because the conditional operator needs one type.
        IInterface* r = w ? static_cast<IInterface*>(w->GetrObject()) : static_cast<IInterface*>(a->GetrObjectA());
        Log(std::string("GetrObject=") + (r ? "object" : "nil"));
        if (r)
            r->_Release();
    } else if (op == "SetrObject") {
        // The cast trusts that the remembered object belongs to the current text mode. With
        // nothing remembered, or without zeruj, null is handed back.
        const bool zeruj = call.args.count("zeruj") != 0;
        if (w)
            w->SetrObject(zeruj ? static_cast<IRObject*>(g_zerujObject) : nullptr);
        else
            a->SetrObjectA(zeruj ? static_cast<IRObjectA*>(g_zerujObject) : nullptr);
    } else if (op == "rObject") {
        SetRObject(w, a, call.args);
    } else if (op == "LogRObject") {
        // Only the names matter here. They are logged in alphabetical order, as the map keeps
        // them.
        for (const auto& [name, value] : call.args)
            Log("R " + name + "=" + RObjectValue(w, a, name));
    } else if (op == "PrzegladajNumeryPol") {
        TBuilt<tRekNumerowPol> b;
        BuildAll(call, b);
        w ? w->PrzegladajNumeryPol(ArrayOf(call, b), High(call, b.records.size()), 0)
          : a->PrzegladajNumeryPolA(ArrayOf(call, b), High(call, b.records.size()), 0);
    } else if (op == "PrzegladajSymbolePol") {
        TBuilt<tRekSymboliPol> b;
        BuildAll(call, b);
        w ? w->PrzegladajSymbolePol(ArrayOf(call, b), High(call, b.records.size()), 0)
          : a->PrzegladajSymbolePolA(ArrayOf(call, b), High(call, b.records.size()), 0);
    } else if (op == "PrzegladajTekstyDoPol") {
        TTekstyDoPolBuilt b;
        // Sized before the loop, because each record keeps the address of an element and a later
        // resize could move it.
        b.wide.resize(call.records.size());
        b.ansi.resize(call.records.size());
        for (size_t i = 0; i < call.records.size(); ++i) {
            const auto& f = call.records[i];
            std::memset(&b.wide[i], 0, sizeof b.wide[i]);
            std::memset(&b.ansi[i], 0, sizeof b.ansi[i]);
            // The same pointer goes into both text records. Only the one chosen below for r.tekst
            // is passed on, and that one matches the encoding.
            const void* text = b.texts.Of(Field(f, 2));
            b.wide[i].tx = static_cast<const char16_t*>(text);
            b.ansi[i].tx = static_cast<const char*>(text);
            tRekTekstowDoPol r{};
            r.nrPola = uint16_t(Num(Field(f, 0)));
            r.podnumer = uint8_t(Num(Field(f, 1)));
            r.tekst = w ? static_cast<const void*>(&b.wide[i]) : static_cast<const void*>(&b.ansi[i]);
            r.strKodowa = int32_t(Num(Field(f, 3)));
            b.records.push_back(r);
        }
        const tRekTekstowDoPol* tab = b.records.empty() ? nullptr : b.records.data();
        w ? w->PrzegladajTekstyDoPol(tab, High(call, b.records.size()), 0)
          : a->PrzegladajTekstyDoPolA(tab, High(call, b.records.size()), 0);
    } else if (op == "PrzegladajTypyPol" || op == "PrzegladajTypyPol0") {
        TBuilt<tRTypowPol> b;
        BuildAll(call, b);
        if (zero)
            w ? w->PrzegladajTypyPol0(ArrayOf(call, b), Count(call, b.records.size()), str)
              : a->PrzegladajTypyPol0A(ArrayOf(call, b), Count(call, b.records.size()), str);
        else
            w ? w->PrzegladajTypyPol(ArrayOf(call, b), High(call, b.records.size()), str)
              : a->PrzegladajTypyPolA(ArrayOf(call, b), High(call, b.records.size()), str);
    } else if (op == "RysujKreski" || op == "RysujKreski0" || op == "RysujRectangle" || op == "RysujRectangle0") {
        // Lines and rectangles share one record type. It holds no text, so both interfaces take it
        // under the same method names.
        TBuilt<tRekKreski> b;
        BuildAll(call, b);
        IDruk_Formularz* d = w;
        // rfind with position 0 tests only the beginning, so this is a "starts with" and covers
        // the name with and without its 0.
        const bool rect = op.rfind("RysujRectangle", 0) == 0;
        if (d) {
            if (rect)
                zero ? d->RysujRectangle0(ArrayOf(call, b), Count(call, b.records.size()), str)
                     : d->RysujRectangle(ArrayOf(call, b), High(call, b.records.size()), str);
            else
                zero ? d->RysujKreski0(ArrayOf(call, b), Count(call, b.records.size()), str)
                     : d->RysujKreski(ArrayOf(call, b), High(call, b.records.size()), str);
        } else {
            if (rect)
                zero ? a->RysujRectangle0(ArrayOf(call, b), Count(call, b.records.size()), str)
                     : a->RysujRectangle(ArrayOf(call, b), High(call, b.records.size()), str);
            else
                zero ? a->RysujKreski0(ArrayOf(call, b), Count(call, b.records.size()), str)
                     : a->RysujKreski(ArrayOf(call, b), High(call, b.records.size()), str);
        }
    } else if (op == "RysujObszary" || op == "RysujObszary0") {
        TBuilt<tRekObszarow> b;
        BuildAll(call, b);
        const uint8_t wzor = uint8_t(Arg(call, "wzor"));
        if (w)
            zero ? w->RysujObszary0(ArrayOf(call, b), Count(call, b.records.size()), wzor, str)
                 : w->RysujObszary(ArrayOf(call, b), High(call, b.records.size()), wzor, str);
        else
            zero ? a->RysujObszary0(ArrayOf(call, b), Count(call, b.records.size()), wzor, str)
                 : a->RysujObszary(ArrayOf(call, b), High(call, b.records.size()), wzor, str);
    } else if (op.rfind("RysujOpisyPol", 0) == 0
               || (op.rfind("RysujTeksty", 0) == 0 && op.rfind("RysujTekstyWPolach", 0) != 0)) {
        // This branch excludes RysujTekstyWPolach explicitly, because that name also starts with
        // RysujTeksty but needs other records. kat reaches only the variants ending in 0 or 1; the
        // plain ones have no such parameter.
        const uint16_t szer = uint16_t(Arg(call, "szer")), wys = uint16_t(Arg(call, "wys")),
                       gr = uint16_t(Arg(call, "gr")), kat = uint16_t(Arg(call, "kat"));
        // Two typed sets are declared and only the one for the current mode is filled. Both stand
        // outside the if because tab points into one of them until the call is done.
        TBuilt<tRekTekstow> bw;
        TBuilt<tRekTekstowA> ba;
        if (w)
            BuildAll(call, bw);
        else
            BuildAll(call, ba);
        const void* tab = w ? static_cast<const void*>(ArrayOf(call, bw)) : static_cast<const void*>(ArrayOf(call, ba));
        const size_t n = call.records.size();
        // The suffix 1 adds the angle argument kat but still passes the highest index, unlike 0.
        const bool one = EndsWith(op, "1");
        if (op.rfind("RysujOpisyPol", 0) == 0) {
            if (w)
                zero      ? w->RysujOpisyPol0(tab, Count(call, n), szer, wys, gr, kat, str)
                    : one ? w->RysujOpisyPol1(tab, High(call, n), szer, wys, gr, kat, str)
                          : w->RysujOpisyPol(tab, High(call, n), szer, wys, gr, str);
            else
                zero      ? a->RysujOpisyPol0(tab, Count(call, n), szer, wys, gr, kat, str)
                    : one ? a->RysujOpisyPol1(tab, High(call, n), szer, wys, gr, kat, str)
                          : a->RysujOpisyPol(tab, High(call, n), szer, wys, gr, str);
        } else if (w) {
            // RysujOpisyPol takes an untyped pointer and RysujTeksty a typed one, so the type
            // given up for tab is restored here.
            const auto* t = static_cast<const tRekTekstow*>(tab);
            zero      ? w->RysujTeksty0(t, Count(call, n), szer, wys, gr, kat, str)
                : one ? w->RysujTeksty1(t, High(call, n), szer, wys, gr, kat, str)
                      : w->RysujTeksty(t, High(call, n), szer, wys, gr, str);
        } else {
            const auto* t = static_cast<const tRekTekstowA*>(tab);
            zero      ? a->RysujTeksty0A(t, Count(call, n), szer, wys, gr, kat, str)
                : one ? a->RysujTeksty1A(t, High(call, n), szer, wys, gr, kat, str)
                      : a->RysujTekstyA(t, High(call, n), szer, wys, gr, str);
        }
    } else if (op == "RysujRamki" || op == "RysujRamki0") {
        TBuilt<tRekProstokatow> b;
        BuildAll(call, b);
        const uint16_t szer = uint16_t(Arg(call, "szer")), wys = uint16_t(Arg(call, "wys"));
        const uint8_t nrf = uint8_t(Arg(call, "nrf"));
        if (w)
            zero ? w->RysujRamki0(ArrayOf(call, b), Count(call, b.records.size()), szer, wys, nrf, str)
                 : w->RysujRamki(ArrayOf(call, b), High(call, b.records.size()), szer, wys, nrf, str);
        else
            zero ? a->RysujRamki0(ArrayOf(call, b), Count(call, b.records.size()), szer, wys, nrf, str)
                 : a->RysujRamki(ArrayOf(call, b), High(call, b.records.size()), szer, wys, nrf, str);
    } else if (op == "RysujRysunki") {
        TBuilt<tRekRysunkow> b;
        BuildAll(call, b);
        const uint8_t tlo = uint8_t(Arg(call, "tlo"));
        const int32_t dane = Arg(call, "dane");
        w ? w->RysujRysunki(ArrayOf(call, b), High(call, b.records.size()), tlo, dane, 0)
          : a->RysujRysunkiA(ArrayOf(call, b), High(call, b.records.size()), tlo, dane, 0);
    } else if (op.rfind("RysujTekstyWPolach", 0) == 0) {
        const int32_t szer = Arg(call, "szer"), wys = Arg(call, "wys");
        const uint8_t wyr = uint8_t(Arg(call, "wyr")), nrf = uint8_t(Arg(call, "nrf")),
                      rowno = uint8_t(Arg(call, "rowno"));
        // The only argument whose default is not 0: left out, it is passed as -1, which keeps it
        // apart from an explicit 0. Only the Ex variants receive it.
        const int8_t grKratki = int8_t(Arg(call, "grKratki", -1));
        // Ex and the final 0 are tested separately, so RysujTekstyWPolachEx0 meets both and gets
        // the extended call with a count.
        const bool ex = op.find("Ex") != std::string::npos;
        const size_t n = call.records.size();
        if (w) {
            TBuilt<tRekTekstowWPolach> b;
            BuildAll(call, b);
            auto* t = ArrayOf(call, b);
            if (ex)
                zero ? w->RysujTekstyWPolachEx0(t, Count(call, n), szer, wys, wyr, nrf, rowno, grKratki, str)
                     : w->RysujTekstyWPolachEx(t, High(call, n), szer, wys, wyr, nrf, rowno, grKratki, str);
            else
                zero ? w->RysujTekstyWPolach0(t, Count(call, n), szer, wys, wyr, nrf, str)
                     : w->RysujTekstyWPolach(t, High(call, n), szer, wys, wyr, nrf, str);
            // Has to come after the call and before the block ends, while the records still exist.
            LogMaxZn(b.records);
        } else {
            TBuilt<tRekTekstowWPolachA> b;
            BuildAll(call, b);
            auto* t = ArrayOf(call, b);
            if (ex)
                zero ? a->RysujTekstyWPolachEx0A(t, Count(call, n), szer, wys, wyr, nrf, rowno, grKratki, str)
                     : a->RysujTekstyWPolachExA(t, High(call, n), szer, wys, wyr, nrf, rowno, grKratki, str);
            else
                zero ? a->RysujTekstyWPolach0A(t, Count(call, n), szer, wys, wyr, nrf, str)
                     : a->RysujTekstyWPolachA(t, High(call, n), szer, wys, wyr, nrf, str);
            LogMaxZn(b.records);
        }
    } else {
        // A misspelt operation is logged and skipped, and the lines after it still run.
        Log("unknown drawing operation " + op);
    }
}

void RunPage(int page, IInterface* druk, uint8_t pass) noexcept
{
    // The page procedures are noexcept, so an exception leaving them would end the process. It is
    // caught and logged here instead, and the rest of the page's lines are skipped.
    try {
        Log("Page/" + std::to_string(page) + "/" + std::to_string(pass));
        // The mode decides which interface druk is cast to, so it must be of the kind the program
        // hands to a module in that mode.
        IDruk_Formularz* w = Wide() ? static_cast<IDruk_Formularz*>(druk) : nullptr;
        IDruk_FormularzA* a = Wide() ? nullptr : static_cast<IDruk_FormularzA*>(druk);
        // The whole list is scanned at each pass. A pass without lines of its own still leaves its
        // "Page/" entry in the log.
        for (const TDrawCall& call : Calls())
            if (call.page == page && call.pass == pass)
                Replay(call, w, a);
    } catch (...) {
        Log("page procedure failed");
    }
}

// A page procedure is not told its page number, so each page needs a function of its own; the
// template parameter carries the number to RunPage.
template <int Page>
void PageProc(IInterface* druk, uint8_t pass) noexcept
{
    RunPage(Page, druk, pass);
}

// Entry 0 belongs to page 1, and the entries must stay in page order. Adding one here is enough to
// support another page, since DrawingPageProc takes its limit from the table's size.
constexpr TPageProc kPageProcs[] = {PageProc<1>, PageProc<2>, PageProc<3>, PageProc<4>,
                                    PageProc<5>, PageProc<6>, PageProc<7>, PageProc<8>};

} // namespace

void AddDrawingLine(const std::string& line)
{
    // "@<page>/<pass> <operation> args | record | record"
    TDrawCall call;
    // For "@2/1 RysujKreski" the blank is at 4, so where becomes the three characters "2/1",
    // giving page 2 and pass 1. Without a slash the pass is 0.
    const size_t space = line.find(' ');
    const std::string where = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    const size_t slash = where.find('/');
    call.page = int(Num(where.substr(0, slash)));
    call.pass = slash == std::string::npos ? 0 : int(Num(where.substr(slash + 1)));
    std::vector<std::string> parts;
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    // Split at "|" outside quotes.
    std::string part;
    bool quoted = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // An escaped quote does not end the text, so a "|" after it still belongs to the text. The
        // backslashes are left in place, because Tokens resolves them later.
        if (c == '"' && (i == 0 || rest[i - 1] != '\\'))
            quoted = !quoted;
        if (c == '|' && !quoted) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no "|" behind it. Adding it here also means that parts[0] exists even for
    // an empty line.
    parts.push_back(part);
    const std::vector<std::string> head = Tokens(parts[0]);
    // A line with a page but no operation is dropped without a message.
    if (head.empty())
        return;
    call.op = head[0];
    for (size_t i = 1; i < head.size(); ++i) {
        // Split at the first "=", so the value may contain others. A word without one, such as
        // nil, zeruj or a name for LogRObject, is stored with an empty value and found by its
        // presence. When a name is repeated the last value wins.
        const size_t eq = head[i].find('=');
        if (eq == std::string::npos)
            call.args[head[i]] = "";
        else
            call.args[head[i].substr(0, eq)] = head[i].substr(eq + 1);
    }
    // A "|" with nothing after it still makes a record; it has no tokens, and all its fields read
    // as "0".
    for (size_t i = 1; i < parts.size(); ++i)
        call.records.push_back(Tokens(parts[i]));
    Calls().push_back(call);
}

TPageProc DrawingPageProc(uint16_t page)
{
    // Null for a page outside the table or one without drawing lines, so the script's lines have
    // to be added before the procedures are asked for. The range test also protects the index page
    // - 1.
    if (page < 1 || page > std::size(kPageProcs))
        return nullptr;
    for (const TDrawCall& call : Calls())
        if (call.page == page)
            return kPageProcs[page - 1];
    return nullptr;
}

void RememberZerujDruk(IInterface* object)
{
    // Replaces the previous object without releasing it, as no reference was taken.
    g_zerujObject = object;
}

} // namespace scripted
