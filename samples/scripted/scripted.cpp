// The scripted test module: a form module whose answers to DajParamF come from a
// text table, so that the program's module adapter can be tried end to end in both
// text modes.
//
// The table is the file next to the module named like it with ".tab" appended, when
// there is one, else the embedded resource SCRIPT. It is UTF-8, one entry per line;
// "#" starts a comment line:
//
//     <code>[/<param>] = <answer>     the answer to DajParamF(code, param); without
//                                     /param it answers every parameter that has no
//                                     line of its own. A param may be decimal or 0x hex.
//     init = refuse                   FzModuleInitialize refuses (error 1114).
//
//     oblicz/<field> = suma <a> <b> ...   Oblicz of the field: its result is the sum of
//                                     the amounts of fields a, b, ...
//     oblicz/<field> = pytanie <text>  Oblicz of the field: asks the user the question
//                                     (yes or no) and the result is the text Tak or Nie.
//     formatuj/<field> = kwota        Formatuj of the field: writes the field's amount
//                                     as its text, two decimals after a comma.
//     funkcja/<field> = tekst <text>  the field function, after its questions, writes
//                                     the text into the field through the fields
//                                     interface that the question "DPF" gave it.
//
// An answer is an integer (decimal, negative, or 0x hex), T:<text> (a text pointer
// that stays the module's), H:<text> (a memory handle the program frees) or P:<name>
// (the address of the calculation procedure Oblicz, Formatuj or Info, which log
// "Oblicz/<field>/<changed field>", "Formatuj/..." and "Info/<nr>/<field>", with " F"
// when a fields interface came along, and then do what the script says for the field).
// In texts
// \n, \r, \t and \\ stand for line feed, carriage return, tab and backslash. Code 4
// answering 1 puts the module in wide mode (UTF-16 texts), anything else in ANSI mode
// (Windows-1250 texts).
//
// Every call is written to a log that the tests read through ScriptedCallLog: one line
// per call, "<code>/<param>" with " F" when a fields interface came along; codes 9, 10
// and 219 show the text they carried instead of the parameter. The field function
// PoleFunkcja asks the program "DPF", "GPF", "GFWH" and "XYZ" and logs each answer as
// "Q <question>=<answer>".
//
// Lines that start with "@" are drawing lines, replayed by the page procedures
// (drawing.cpp); GetPageProc answers a procedure for every page they name, and each run
// logs "Page/<page>/<pass>". ZerujDruk logs "ZerujDruk/object".
//
// Compile definitions: FZ_SCRIPTED_ANSI answers code 4 with 0 whatever the table says;
// FZ_SCRIPTED_NO_GETPAGEPROC, FZ_SCRIPTED_NO_ZERUJDRUK, FZ_SCRIPTED_NO_DAJPARAMF and
// FZ_SCRIPTED_NO_SETPOLAFORMUL leave that export out, for the error paths.

#include "scripted.h"

#include "sdk/modulekit/modulekit.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using interfaces::TPolaFormulArg;

struct TAnswer
{
    enum Kind { Integer, Text, Handle } kind = Integer;
    intptr_t value = 0;
    std::u16string wide;
    std::string ansi;
};

struct TScript
{
    bool refuseInit = false;
    bool wide = false;
    std::map<std::pair<int, intptr_t>, TAnswer> exact;
    std::map<int, TAnswer> any;
    // What the calculation procedures and the field function do, by field: the words
    // of the line after "=", the first one naming the action.
    std::map<std::string, std::map<int, std::string>> actions;
};

std::string g_log;

using scripted::Log;

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string Unescaped(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += s[i];
        }
    }
    return out;
}

intptr_t Number(const std::string& s)
{
    return intptr_t(std::strtoll(s.c_str(), nullptr, 0));
}

TScript& Script();

// The script's action of that kind for the field: its first word in Verb, the rest in
// Rest; false when the script has none.
bool Action(const std::string& kind, uint16_t field, std::string& Verb, std::string& Rest);

// The fields interface in the module's mode: the program hands IPolaFormul* to a wide
// module and IPolaFormulA* to an ANSI one.
interfaces::IPolaFormul* WideFields(TPolaFormulArg fields)
{
    return Script().wide ? static_cast<interfaces::IPolaFormul*>(fields) : nullptr;
}
interfaces::IPolaFormulA* AnsiFields(TPolaFormulArg fields)
{
    return Script().wide ? nullptr : static_cast<interfaces::IPolaFormulA*>(fields);
}

interfaces::TShortString ShortString(const std::string& utf8)
{
    interfaces::TShortString s{};
    const std::string ansi = modulekit::Utf16ToCp1250(modulekit::Utf8ToUtf16(utf8)).substr(0, 255);
    s.Length = uint8_t(ansi.size());
    ansi.copy(s.Text, ansi.size());
    return s;
}

long double Amount(TPolaFormulArg fields, uint16_t field)
{
    return Script().wide ? WideFields(fields)->GetKwota(field) : AnsiFields(fields)->GetKwota(field);
}

void SetResultText(TPolaFormulArg fields, const std::string& text)
{
    if (Script().wide) {
        WideFields(fields)->SetWynikTekst(modulekit::Utf8ToUtf16(text).c_str());
    } else {
        const interfaces::TShortString s = ShortString(text);
        AnsiFields(fields)->SetWynikTekstA(&s);
    }
}

void SetFieldText(TPolaFormulArg fields, uint16_t field, const std::string& text)
{
    if (Script().wide) {
        WideFields(fields)->SetTekst(field, modulekit::Utf8ToUtf16(text).c_str());
    } else {
        const interfaces::TShortString s = ShortString(text);
        AnsiFields(fields)->SetTekstA(field, &s);
    }
}

// An amount with two decimals after a comma, as the form prints it.
std::string AmountText(long double amount)
{
    const long long grosze = std::llround(amount * 100);
    const long long whole = std::llabs(grosze) / 100;
    const long long part = std::llabs(grosze) % 100;
    std::string text = grosze < 0 ? "-" : "";
    text += std::to_string(whole);
    text += part < 10 ? ",0" : ",";
    text += std::to_string(part);
    return text;
}

// The calculation procedures a script may answer with "P:<name>" (codes 211 to 213):
// each logs its call and does the script's action for the field.
void Oblicz(uint16_t nrPola, uint16_t nrPolaZmienianego, TPolaFormulArg polaFormul) noexcept
{
    try {
        scripted::Log("Oblicz/" + std::to_string(nrPola) + "/" + std::to_string(nrPolaZmienianego)
                      + (polaFormul ? " F" : ""));
        std::string verb, rest;
        if (!polaFormul || !Action("oblicz", nrPola, verb, rest))
            return;
        if (verb == "suma") {
            long double sum = 0;
            std::istringstream fields(rest);
            for (int field; fields >> field;)
                sum += Amount(polaFormul, uint16_t(field));
            if (Script().wide)
                WideFields(polaFormul)->SetWynikKwota(sum);
            else
                AnsiFields(polaFormul)->SetWynikKwota(sum);
        } else if (verb == "pytanie") {
            interfaces::IPolaFormulEx* ex =
                Script().wide ? WideFields(polaFormul)->PolaFormulEx() : AnsiFields(polaFormul)->PolaFormulEx();
            if (!ex)
                return;
            constexpr uint32_t kYesNoQuestion = 0x04 | 0x20; // MB_YESNO | MB_ICONQUESTION
            constexpr int32_t kYes = 6; // IDYES
            const int32_t answer = ex->MessageBox(modulekit::Utf8ToUtf16(rest).c_str(), u"Pytanie", kYesNoQuestion);
            SetResultText(polaFormul, answer == kYes ? "Tak" : "Nie");
        }
    } catch (...) { }
}

void Formatuj(uint16_t nrPola, uint16_t nrPolaZmienianego, TPolaFormulArg polaFormul) noexcept
{
    try {
        scripted::Log("Formatuj/" + std::to_string(nrPola) + "/" + std::to_string(nrPolaZmienianego)
                      + (polaFormul ? " F" : ""));
        std::string verb, rest;
        if (polaFormul && Action("formatuj", nrPola, verb, rest) && verb == "kwota")
            SetFieldText(polaFormul, nrPola, AmountText(Amount(polaFormul, nrPola)));
    } catch (...) { }
}

const char* Info(uint8_t nr, TPolaFormulArg polaFormul, uint16_t nrPola) noexcept
{
    try {
        scripted::Log("Info/" + std::to_string(nr) + "/" + std::to_string(nrPola) + (polaFormul ? " F" : ""));
    } catch (...) { }
    return "";
}

static_assert(std::is_same_v<decltype(&Oblicz), interfaces::TProcObliczenia>);
static_assert(std::is_same_v<decltype(&Formatuj), interfaces::TProcFormatowanie>);
static_assert(std::is_same_v<decltype(&Info), interfaces::TProcInfo>);

intptr_t ProcedureNamed(const std::string& name)
{
    if (name == "Oblicz")
        return reinterpret_cast<intptr_t>(&Oblicz);
    if (name == "Formatuj")
        return reinterpret_cast<intptr_t>(&Formatuj);
    if (name == "Info")
        return reinterpret_cast<intptr_t>(&Info);
    return 0;
}

TAnswer ParseAnswer(const std::string& text)
{
    TAnswer answer;
    if (text.rfind("P:", 0) == 0) {
        answer.value = ProcedureNamed(text.substr(2));
        return answer;
    }
    if (text.rfind("T:", 0) == 0 || text.rfind("H:", 0) == 0) {
        answer.kind = text[0] == 'T' ? TAnswer::Text : TAnswer::Handle;
        answer.wide = modulekit::Utf8ToUtf16(Unescaped(text.substr(2)));
        answer.ansi = modulekit::Utf16ToCp1250(answer.wide);
    } else {
        answer.value = Number(text);
    }
    return answer;
}

std::string ScriptText()
{
    std::ifstream file(modulekit::ModuleFileName() + ".tab", std::ios::binary);
    if (file) {
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }
    const uint8_t* data = nullptr;
    int64_t size = 0;
    if (modulekit::FindResourceData(u"SCRIPT", data, size))
        return std::string(reinterpret_cast<const char*>(data), size_t(size));
    return {};
}

TScript LoadScript()
{
    TScript script;
    std::istringstream lines(ScriptText());
    std::string line;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        if (!line.empty() && line[0] == '@') {
            scripted::AddDrawingLine(line);
            continue;
        }
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, eq));
        const std::string value = Trimmed(line.substr(eq + 1));
        if (key == "init") {
            script.refuseInit = value == "refuse";
            continue;
        }
        const size_t slash = key.find('/');
        if (!key.empty() && std::isalpha(static_cast<unsigned char>(key[0]))) {
            if (slash != std::string::npos)
                script.actions[key.substr(0, slash)][int(Number(key.substr(slash + 1)))] = value;
            continue;
        }
        const int code = int(Number(key.substr(0, slash)));
        if (slash == std::string::npos)
            script.any[code] = ParseAnswer(value);
        else
            script.exact[{code, Number(key.substr(slash + 1))}] = ParseAnswer(value);
    }
#ifdef FZ_SCRIPTED_ANSI
    script.any[interfaces::dpf::TextMode] = TAnswer{};
#endif
    const auto mode = script.any.find(interfaces::dpf::TextMode);
    script.wide = mode != script.any.end() && mode->second.value == 1;
    return script;
}

TScript& Script()
{
    static TScript script = LoadScript();
    return script;
}

bool Action(const std::string& kind, uint16_t field, std::string& Verb, std::string& Rest)
{
    const auto actions = Script().actions.find(kind);
    if (actions == Script().actions.end())
        return false;
    const auto action = actions->second.find(field);
    if (action == actions->second.end())
        return false;
    const size_t blank = action->second.find(' ');
    Verb = action->second.substr(0, blank);
    Rest = blank == std::string::npos ? std::string() : Trimmed(action->second.substr(blank + 1));
    return true;
}

const TAnswer* Find(int code, intptr_t param)
{
    const TScript& script = Script();
    if (const auto exact = script.exact.find({code, param}); exact != script.exact.end())
        return &exact->second;
    if (const auto any = script.any.find(code); any != script.any.end())
        return &any->second;
    return nullptr;
}

// A text the program handed over, in the module's mode, as UTF-8 for the log.
std::string ReceivedText(intptr_t p)
{
    if (!p)
        return {};
    if (Script().wide)
        return modulekit::Utf16ToUtf8(reinterpret_cast<const char16_t*>(p));
    return modulekit::Utf16ToUtf8(modulekit::Cp1250ToUtf16(reinterpret_cast<const char*>(p)));
}

[[maybe_unused]] intptr_t Respond(TPolaFormulArg fields, uint8_t code, intptr_t param)
{
    switch (code) {
    case interfaces::dpf::SetFontName1:
    case interfaces::dpf::SetFontName2:
        Log(std::to_string(code) + "/" + ReceivedText(param));
        break;
    case interfaces::dpf::ModuleFileName:
        // Always UTF-16, whatever the mode.
        Log("219/" + modulekit::Utf16ToUtf8(reinterpret_cast<const char16_t*>(param)));
        break;
    default:
        Log(std::to_string(code) + "/" + std::to_string(param) + (fields ? " F" : ""));
    }
    const TAnswer* answer = Find(code, param);
    if (!answer)
        return 0;
    const bool wide = Script().wide;
    switch (answer->kind) {
    case TAnswer::Text:
        return wide ? reinterpret_cast<intptr_t>(answer->wide.c_str())
                    : reinterpret_cast<intptr_t>(answer->ansi.c_str());
    case TAnswer::Handle:
        return wide ? modulekit::NewHandleW(answer->wide) : modulekit::NewHandleA(answer->ansi);
    case TAnswer::Integer:
        break;
    }
    return answer->value;
}

constexpr interfaces::TVersionField kVersion[] = {
    {u"\\FileVersion", u"1.0.0.7"},
    {u"FileVersion", u"1.0.0.7"},
    {u"FileDescription", u"Moduł testowy sterowany tabelą"},
    {u"ProductName", u"Formularze – moduł testowy"},
    {u"CompanyName", u"Pracownia testowa"},
};

} // namespace

void scripted::Log(const std::string& line)
{
    g_log += line;
    g_log += '\n';
}

bool scripted::Wide()
{
    return Script().wide;
}

FZ_VERSION_EXPORT(kVersion)

FZ_MODULE_EXPORT bool FzModuleInitialize() noexcept
{
    try {
        Log("init");
        return !Script().refuseInit;
    } catch (...) {
        return false;
    }
}

#ifndef FZ_SCRIPTED_NO_DAJPARAMF
FZ_MODULE_EXPORT intptr_t DajParamF(TPolaFormulArg PolaFormul, uint8_t nrParam, intptr_t paramWej) noexcept
{
    try {
        return Respond(PolaFormul, nrParam, paramWej);
    } catch (...) {
        return 0;
    }
}
#endif

#ifndef FZ_SCRIPTED_NO_GETPAGEPROC
FZ_MODULE_EXPORT interfaces::TPageProc GetPageProc(uint16_t PageNum) noexcept
{
    try {
        Log("GetPageProc/" + std::to_string(PageNum));
        Script();
        return scripted::DrawingPageProc(PageNum);
    } catch (...) { }
    return nullptr;
}
#endif

#ifndef FZ_SCRIPTED_NO_ZERUJDRUK
FZ_MODULE_EXPORT void ZerujDruk(interfaces::IInterface* RObject) noexcept
{
    try {
        Log(std::string("ZerujDruk/") + (RObject ? "object" : "nil"));
        scripted::RememberZerujDruk(RObject);
    } catch (...) { }
}
#endif

#ifndef FZ_SCRIPTED_NO_SETPOLAFORMUL
FZ_MODULE_EXPORT void SetPolaFormul(TPolaFormulArg APolaFormul, bool AInit) noexcept
{
    try {
        Log("SetPolaFormul/" + std::to_string(reinterpret_cast<intptr_t>(APolaFormul)) + "/" + (AInit ? "1" : "0"));
    } catch (...) { }
}
#endif

// A field function: asks the program its questions in the module's text mode.
FZ_MODULE_EXPORT void PoleFunkcja(interfaces::TProcPytanieDoProg procPytanieDoProg,
                                  interfaces::TClassProcPytanieDoProg classProcPytanieDoProg, int32_t, uint16_t nrPola,
                                  const char16_t*) noexcept
{
    try {
        Log("PoleFunkcja/" + std::to_string(nrPola));
        intptr_t fields = 0;
        for (const char* question : {"DPF", "GPF", "GFWH", "XYZ"}) {
            const std::u16string wide = modulekit::Utf8ToUtf16(question);
            const auto text = Script().wide ? wide.c_str() : reinterpret_cast<const char16_t*>(question);
            const intptr_t answer = procPytanieDoProg(classProcPytanieDoProg, 0, text);
            Log(std::string("Q ") + question + "=" + std::to_string(answer));
            if (std::string(question) == "DPF")
                fields = answer;
        }
        std::string verb, rest;
        if (fields && Action("funkcja", nrPola, verb, rest) && verb == "tekst")
            SetFieldText(reinterpret_cast<TPolaFormulArg>(fields), nrPola, rest);
    } catch (...) { }
}

// The exports must have exactly the contract's types: the program calls them through
// those.
static_assert(std::is_same_v<decltype(&FzModuleInitialize), interfaces::TFzModuleInitialize>);
#ifndef FZ_SCRIPTED_NO_DAJPARAMF
static_assert(std::is_same_v<decltype(&DajParamF), interfaces::tDajParamF>);
#endif
#ifndef FZ_SCRIPTED_NO_GETPAGEPROC
static_assert(std::is_same_v<decltype(&GetPageProc), interfaces::TGetPageProc>);
#endif
#ifndef FZ_SCRIPTED_NO_ZERUJDRUK
static_assert(std::is_same_v<decltype(&ZerujDruk), interfaces::TZerujDruk>);
#endif
#ifndef FZ_SCRIPTED_NO_SETPOLAFORMUL
static_assert(std::is_same_v<decltype(&SetPolaFormul), interfaces::TSetPolaFormul>);
#endif
static_assert(std::is_same_v<decltype(&PoleFunkcja), interfaces::TFunkcjaPola>);

// The log of calls so far as UTF-8: its length in bytes; copied with a terminating zero
// when capacity exceeds the length.
FZ_MODULE_EXPORT int32_t ScriptedCallLog(char* buffer, int32_t capacity) noexcept
{
    const int32_t length = int32_t(g_log.size());
    if (buffer && capacity > length) {
        g_log.copy(buffer, g_log.size());
        buffer[length] = 0;
    }
    return length;
}

FZ_MODULE_EXPORT void ScriptedClearLog() noexcept
{
    g_log.clear();
}
