/*
 * Checks a string list offered through a binary interface, whose methods return a result code and
 * deliver data through out parameters. The first tests pin down what both sides must agree on: the
 * identifier, the order of virtual slots and the shared memory functions. The next ones run each
 * on a fresh list from the fixture and cover texts, errors, duplicates, attached objects and
 * notifications. After a failure the message is fetched separately, or CheckStringList turns the
 * code into an exception. The last group works with real files in a temporary folder and checks
 * which encoding is read and written.
 */
#include "core/lists/stringlistintf.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace core;
using namespace platform;
using interfaces::TWideStr;
using interfaces::WideStrHolder;

namespace {

using testsupport::MessageOf;
using testsupport::Tracked;
using testsupport::VirtualSlot;

QString Text(const char16_t* s)
{
    return platform::FromWide(s);
}

class StringListIntfTest : public ::testing::Test
{
protected:
    QStringList Items(IStringList& list)
    {
        QStringList items;
        int32_t count = 0;
        // The checks in these helpers are EXPECT because ASSERT returns without a value and so
        // can't be used in a function that returns one.
        EXPECT_EQ(list.Count(&count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            WideStrHolder s;
            EXPECT_EQ(list.GetStrings(i, s.Receive()), S_OK);
            items << Text(s.Get());
        }
        return items;
    }
    int32_t Add(IStringList& list, const char16_t* s)
    {
        // Neither an index nor the "not found" value -1, so a call that doesn't write its result
        // is noticed.
        int32_t index = -2;
        EXPECT_EQ(list.Add(s, &index), S_OK);
        return index;
    }

    IntfPtr<IStringList> list_ = NewStringList();
};

} // namespace

TEST(StringListIntfContract, GuidAndSlotOrder)
{
    EXPECT_EQ(GUIDToString(IStringList::IID), u"{10D53F5C-85A6-4467-BC40-9C3583812870}"_qs);
    // QueryInterface at 0 and _Release at 2 leave slot 3 as the first one for the list's own
    // methods.
    EXPECT_EQ(VirtualSlot(&IStringList::QueryInterface), 0);
    EXPECT_EQ(VirtualSlot(&IStringList::_Release), 2);
    // Binary callers reach a method by its slot number, so this table fixes the order of
    // declaration. Inserting or moving a method in the interface would make existing callers run
    // the wrong one.
    const std::ptrdiff_t order[] = {
        VirtualSlot(&IStringList::BeginUpdate),
        VirtualSlot(&IStringList::EndUpdate),
        VirtualSlot(&IStringList::Add),
        VirtualSlot(&IStringList::AddObject),
        VirtualSlot(&IStringList::AddStrings),
        VirtualSlot(&IStringList::Clear),
        VirtualSlot(&IStringList::Count),
        VirtualSlot(&IStringList::Delete),
        VirtualSlot(&IStringList::Exchange),
        VirtualSlot(&IStringList::Find),
        VirtualSlot(&IStringList::GetCaseSensitive),
        VirtualSlot(&IStringList::GetCommaText),
        VirtualSlot(&IStringList::GetDelimitedText),
        VirtualSlot(&IStringList::GetDelimiter),
        VirtualSlot(&IStringList::GetDuplicates),
        VirtualSlot(&IStringList::GetName),
        VirtualSlot(&IStringList::GetNameValueSeparator),
        VirtualSlot(&IStringList::GetObjects),
        VirtualSlot(&IStringList::GetQuoteChar),
        VirtualSlot(&IStringList::GetSorted),
        VirtualSlot(&IStringList::GetStrings),
        VirtualSlot(&IStringList::GetText),
        VirtualSlot(&IStringList::GetValue),
        VirtualSlot(&IStringList::GetValueFromIndex),
        VirtualSlot(&IStringList::IndexOf),
        VirtualSlot(&IStringList::IndexOfName),
        VirtualSlot(&IStringList::IndexOfObject),
        VirtualSlot(&IStringList::Insert),
        VirtualSlot(&IStringList::InsertObject),
        VirtualSlot(&IStringList::LoadFromFile),
        VirtualSlot(&IStringList::Move),
        VirtualSlot(&IStringList::RemoveObject),
        VirtualSlot(&IStringList::SaveToFile),
        VirtualSlot(&IStringList::SetCaseSensitive),
        VirtualSlot(&IStringList::SetCommaText),
        VirtualSlot(&IStringList::SetDelimitedText),
        VirtualSlot(&IStringList::SetDelimiter),
        VirtualSlot(&IStringList::SetDuplicates),
        VirtualSlot(&IStringList::SetNameValueSeparator),
        VirtualSlot(&IStringList::SetObjects),
        VirtualSlot(&IStringList::SetQuoteChar),
        VirtualSlot(&IStringList::SetSorted),
        VirtualSlot(&IStringList::SetStrings),
        VirtualSlot(&IStringList::SetText),
        VirtualSlot(&IStringList::SetValue),
        VirtualSlot(&IStringList::SetValueFromIndex),
        VirtualSlot(&IStringList::Sort),
        VirtualSlot(&IStringList::GetStrictDelimiter),
        VirtualSlot(&IStringList::SetStrictDelimiter),
        VirtualSlot(&IStringList::GetOnChange),
        VirtualSlot(&IStringList::GetOnChanging),
        VirtualSlot(&IStringList::GetOwnsObjects),
        VirtualSlot(&IStringList::SetOnChange),
        VirtualSlot(&IStringList::SetOnChanging),
        VirtualSlot(&IStringList::SetOwnsObjects),
        VirtualSlot(&IStringList::ToStringArray),
        VirtualSlot(&IStringList::ToObjectArray),
    };
    ASSERT_EQ(std::size(order), 57u);
    // The first entry must sit in slot 3 and the last in slot 59.
    for (int i = 0; i < 57; ++i)
        EXPECT_EQ(order[i], i + 3) << "operation " << i + 1;
    // The enumeration is written through a caller's pointer, so a change of its size would
    // overwrite memory next to the caller's variable or leave part of it unset.
    EXPECT_EQ(sizeof(TDuplicates_), 1u);
}

TEST(StringListIntfContract, ProgramAllocatorHandsOverLengthPrefixedStrings)
{
    // The length -1 has the text measured up to its terminator. Each of the six letters is one
    // UTF-16 unit, and a closing zero follows them at index 6.
    TWideStr s = FzWideStrAlloc(u"zażółć", -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FzWideStrLength(s), 6);
    EXPECT_EQ(s[6], u'\0');
    EXPECT_EQ(Text(s), u"zażółć"_qs);
    FzWideStrFree(s);

    TWideStr part = FzWideStrAlloc(u"abcdef", 3);
    EXPECT_EQ(Text(part), u"abc"_qs);
    FzWideStrFree(part);
    // An empty text is represented by null, whether it is empty itself or cut to length 0. The
    // length and free functions therefore have to accept null.
    EXPECT_EQ(FzWideStrAlloc(u"", -1), nullptr);
    EXPECT_EQ(FzWideStrAlloc(u"x", 0), nullptr);
    EXPECT_EQ(FzWideStrLength(nullptr), 0);
    FzWideStrFree(nullptr);

    // The element count is found from the pointer alone, and the first element must still be
    // aligned for long double. The elements start out as zero.
    void* array = FzArrayAlloc(3, sizeof(long double));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 16, 0u);
    EXPECT_EQ(FzArrayLength(array), 3);
    EXPECT_EQ(static_cast<long double*>(array)[2], 0.0L);
    FzArrayFree(array);
    EXPECT_EQ(FzArrayAlloc(0, 8), nullptr);
    // About 4.6e18 bytes can't be had; the answer is null, not an exception or a small block from
    // a wrapped product.
    EXPECT_EQ(FzArrayAlloc(INT32_MAX, INT32_MAX), nullptr);
}

TEST_F(StringListIntfTest, StartsWithTheRuntimeDefaults)
{
    // Each variable starts with a value other than the default expected below, so a getter that
    // writes nothing fails the test.
    bool sorted = true, caseSensitive = true, strict = true, owns = true;
    char16_t delimiter = 0, quote = 0, separator = 0;
    TDuplicates_ duplicates = dupError_;
    EXPECT_EQ(list_->GetSorted(&sorted), S_OK);
    EXPECT_EQ(list_->GetCaseSensitive(&caseSensitive), S_OK);
    EXPECT_EQ(list_->GetStrictDelimiter(&strict), S_OK);
    EXPECT_EQ(list_->GetOwnsObjects(&owns), S_OK);
    EXPECT_EQ(list_->GetDelimiter(&delimiter), S_OK);
    EXPECT_EQ(list_->GetQuoteChar(&quote), S_OK);
    EXPECT_EQ(list_->GetNameValueSeparator(&separator), S_OK);
    EXPECT_EQ(list_->GetDuplicates(&duplicates), S_OK);
    EXPECT_FALSE(sorted);
    EXPECT_FALSE(caseSensitive);
    EXPECT_FALSE(strict);
    EXPECT_FALSE(owns);
    EXPECT_EQ(delimiter, u',');
    EXPECT_EQ(quote, u'"');
    EXPECT_EQ(separator, u'=');
    EXPECT_EQ(duplicates, dupIgnore_);
}

TEST_F(StringListIntfTest, ForwardsTheRuntimeOperations)
{
    EXPECT_EQ(Add(*list_, u"Kwota=1 200,50"), 0);
    EXPECT_EQ(Add(*list_, u"Nazwa=Zażółć"), 1);
    EXPECT_EQ(Add(*list_, nullptr), 2); // null is the empty text
    // Pushes the others up by one: Kwota is now at 1, Nazwa at 2 and the empty string at 3. The
    // indexes further down rely on this.
    EXPECT_EQ(list_->Insert(0, u"first"), S_OK);
    EXPECT_EQ(Items(*list_), (QStringList{u"first"_qs, u"Kwota=1 200,50"_qs, u"Nazwa=Zażółć"_qs, QString()}));

    WideStrHolder s;
    EXPECT_EQ(list_->GetText(s.Receive()), S_OK);
    // Each string is followed by a line break, the empty last one too, which is why the text ends
    // in two.
    EXPECT_EQ(Text(s.Get()), u"first\r\nKwota=1 200,50\r\nNazwa=Zażółć\r\n\r\n"_qs);
    EXPECT_EQ(s.Length(), Text(s.Get()).size());
    // The name is found although its case differs.
    EXPECT_EQ(list_->GetValue(u"nazwa", s.Receive()), S_OK);
    EXPECT_EQ(Text(s.Get()), u"Zażółć"_qs);
    EXPECT_EQ(list_->GetName(1, s.Receive()), S_OK);
    EXPECT_EQ(Text(s.Get()), u"Kwota"_qs);
    EXPECT_EQ(list_->GetValueFromIndex(1, s.Receive()), S_OK);
    EXPECT_EQ(Text(s.Get()), u"1 200,50"_qs);
    EXPECT_EQ(list_->GetCommaText(s.Receive()), S_OK);
    // Only the item with a space and a comma in it needs quotes. The comma at the end stands for
    // the empty fourth string.
    EXPECT_EQ(Text(s.Get()), u"first,\"Kwota=1 200,50\",Nazwa=Zażółć,"_qs);

    int32_t index = -2;
    EXPECT_EQ(list_->IndexOf(u"FIRST", &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list_->IndexOfName(u"NAZWA", &index), S_OK);
    EXPECT_EQ(index, 2);
    // An existing name keeps its place and gets the new value, giving "Kwota=5".
    EXPECT_EQ(list_->SetValue(u"Kwota", u"5"), S_OK);
    EXPECT_EQ(list_->SetValueFromIndex(2, u"Inna"), S_OK);
    // Traced from first, Kwota=5, empty, Nazwa=Inna: the exchange would put Nazwa=Inna or the
    // empty string first depending on the index, and here index 3 holds the empty string, so it
    // comes first and "first" goes last. The move then puts Kwota=5 ahead of the empty string, and
    // the deletion at 3 drops "first".
    EXPECT_EQ(list_->Exchange(0, 3), S_OK);
    EXPECT_EQ(list_->Move(0, 1), S_OK);
    EXPECT_EQ(list_->Delete(3), S_OK);
    EXPECT_EQ(Items(*list_), (QStringList{u"Kwota=5"_qs, QString(), u"Nazwa=Inna"_qs}));

    // The strict setting has to come before the text is parsed: with it only the semicolon
    // separates, and the space in "a b" stays.
    EXPECT_EQ(list_->SetStrictDelimiter(true), S_OK);
    EXPECT_EQ(list_->SetDelimiter(u';'), S_OK);
    EXPECT_EQ(list_->SetDelimitedText(u"a b;c"), S_OK);
    EXPECT_EQ(Items(*list_), (QStringList{u"a b"_qs, u"c"_qs}));
    EXPECT_EQ(list_->SetSorted(true), S_OK);
    // Find is asked on the sorted list and ignores case, so "C" matches the "c" at 1.
    bool found = false;
    EXPECT_EQ(list_->Find(u"C", &index, &found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list_->Clear(), S_OK);
    EXPECT_TRUE(Items(*list_).isEmpty());
}

TEST_F(StringListIntfTest, FailuresComeBackAsResultsWithTheRuntimeMessage)
{
    Add(*list_, u"a");
    TWideStr s = reinterpret_cast<TWideStr>(0x1); // must stay untouched
    // The list holds one string, so 5 is out of range. An out parameter is written only on
    // success, and the marker value must survive.
    EXPECT_EQ(list_->GetStrings(5, &s), STRLIST_E_LIST);
    EXPECT_EQ(s, reinterpret_cast<TWideStr>(0x1));
    EXPECT_EQ(StringListErrorMessage(), u"List index out of bounds (5)"_qs);
    // CheckStringList brings the failure back as an exception with the same message, while S_OK
    // passes through it quietly, as the last check shows.
    EXPECT_EQ(MessageOf<EListError>([&] { CheckStringList(list_->Delete(-1)); }), u"List index out of bounds (-1)"_qs);
    EXPECT_EQ(list_->Count(nullptr), E_POINTER);
    EXPECT_EQ(list_->GetText(nullptr), E_POINTER);
    // Callers can pass a number that is no member of the enumeration, so the value is checked
    // before use.
    EXPECT_EQ(list_->SetDuplicates(TDuplicates_(7)), E_INVALIDARG);
    EXPECT_EQ(list_->SetSorted(true), S_OK);
    // A sorted list chooses the positions itself and refuses an insertion at a given index.
    EXPECT_EQ(list_->Insert(0, u"b"), STRLIST_E_LIST);
    EXPECT_NO_THROW(CheckStringList(S_OK));
}

TEST_F(StringListIntfTest, DuplicatesOfASortedList)
{
    EXPECT_EQ(list_->SetDuplicates(dupError_), S_OK);
    EXPECT_EQ(list_->SetSorted(true), S_OK);
    Add(*list_, u"beta");
    Add(*list_, u"alfa");
    int32_t index = -2;
    // "BETA" equals "beta" because case is ignored. The refusal is a result code, and the index
    // keeps its old value.
    EXPECT_EQ(list_->Add(u"BETA", &index), STRLIST_E_LIST);
    EXPECT_EQ(index, -2);
    EXPECT_EQ(StringListErrorMessage(), u"String list does not allow duplicates"_qs);

    EXPECT_EQ(list_->SetDuplicates(dupIgnore_), S_OK);
    // Ignoring a duplicate counts as success and yields the index of the string already there, 1
    // after "alfa". TSortedList answers -1 in the same situation.
    EXPECT_EQ(list_->Add(u"beta", &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Items(*list_), (QStringList{u"alfa"_qs, u"beta"_qs}));

    TDuplicates_ duplicates = dupIgnore_;
    EXPECT_EQ(list_->SetDuplicates(dupAccept_), S_OK);
    EXPECT_EQ(list_->GetDuplicates(&duplicates), S_OK);
    EXPECT_EQ(duplicates, dupAccept_);
    // The accepted duplicate is put at the first equal place, so the index is 1 again but the list
    // grows to three.
    EXPECT_EQ(Add(*list_, u"beta"), 1);
    EXPECT_EQ(Items(*list_).size(), 3);
}

TEST_F(StringListIntfTest, ObjectsAreReferencesUnlessOwned)
{
    // Both live on the stack, so the list mustn't free them; that holds because owning objects is
    // off by default.
    Tracked one, two;
    int32_t index = -2;
    EXPECT_EQ(list_->AddObject(u"a", &one, &index), S_OK);
    EXPECT_EQ(list_->AddObject(u"b", &two, &index), S_OK);
    EXPECT_EQ(list_->AddObject(u"c", &one, &index), S_OK);
    TObject* got = nullptr;
    EXPECT_EQ(list_->GetObjects(1, &got), S_OK);
    EXPECT_EQ(got, &two);
    // The object hangs on the strings at 0 and 2, and the search gives the first.
    EXPECT_EQ(list_->IndexOfObject(&one, &index), S_OK);
    EXPECT_EQ(index, 0);

    TObjectArray_ objects = nullptr;
    EXPECT_EQ(list_->ToObjectArray(&objects), S_OK);
    ASSERT_EQ(FzArrayLength(objects), 3);
    EXPECT_EQ(objects[2], &one);
    // Releases the array alone, as the objects in it still belong to this test.
    FzArrayFree(objects);

    // An object attached twice: only its first string goes.
    EXPECT_EQ(list_->RemoveObject(&one, &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Items(*list_), (QStringList{u"b"_qs, u"c"_qs}));
    // No string is left without an object at this point, so null isn't found. That is reported as
    // index -1 with S_OK, not as an error.
    EXPECT_EQ(list_->RemoveObject(nullptr, &index), S_OK);
    EXPECT_EQ(index, -1);
    // Putting null in place of an object detaches it and leaves the string.
    EXPECT_EQ(list_->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(list_->IndexOfObject(&two, &index), S_OK);
    EXPECT_EQ(index, -1);

    // Owned objects go with the list.
    int freed = 0;
    {
        // The inner scope gives up the only reference, which destroys the list. Delete(0) has
        // freed one object by then, and the end of the scope frees the other.
        IntfPtr<IStringList> owning = NewStringList();
        EXPECT_EQ(owning->SetOwnsObjects(true), S_OK);
        EXPECT_EQ(owning->AddObject(u"x", new Tracked(&freed), &index), S_OK);
        EXPECT_EQ(owning->AddObject(u"y", new Tracked(&freed), &index), S_OK);
        EXPECT_EQ(owning->Delete(0), S_OK);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
}

TEST_F(StringListIntfTest, AddStringsCopiesStringsButNotObjects)
{
    Tracked obj;
    IntfPtr<IStringList> source = NewStringList();
    int32_t index = 0;
    source->AddObject(u"jeden", &obj, &index);
    source->AddObject(u"dwa", &obj, &index);

    int changes = 0;
    // A lambda without captures can serve as the plain code pointer, so the counter has to travel
    // through the data pointer.
    TNotifyEvent_ onChange{[](void* data, TObject*) noexcept { ++*static_cast<int*>(data); }, &changes};
    EXPECT_EQ(list_->SetOnChange(onChange), S_OK);
    Add(*list_, u"zero");
    // The Add above has raised the event already, so counting starts anew for AddStrings.
    changes = 0;
    EXPECT_EQ(list_->AddStrings(source.Get()), S_OK);
    EXPECT_EQ(changes, 1); // one update
    EXPECT_EQ(Items(*list_), (QStringList{u"zero"_qs, u"jeden"_qs, u"dwa"_qs}));
    // Starts as a real object so that the null for "no object" must actually be written.
    TObject* got = &obj;
    EXPECT_EQ(list_->GetObjects(1, &got), S_OK);
    EXPECT_EQ(got, nullptr);
    // A null source adds nothing and isn't an error.
    EXPECT_EQ(list_->AddStrings(nullptr), S_OK);
    EXPECT_EQ(Items(*list_).size(), 3);

    // The class's own overloads copy the objects too.
    auto* target = static_cast<TStringList_*>(NewStringList().Detach());
    // Detach gave up the reference without releasing it and AdoptIntf takes it over, so the raw
    // pointer stays valid as long as the holder lives.
    IntfPtr<IStringList> holder = AdoptIntf<IStringList>(target);
    // The cast holds because the source also came from NewStringList, which makes objects of this
    // class.
    target->AddStrings(*static_cast<TStringList_*>(source.Get()));
    EXPECT_EQ(target->StringList().Objects(1), &obj);
}

TEST_F(StringListIntfTest, NotificationsUseTheDesignsMethodRecord)
{
    struct Seen
    {
        int changing = 0;
        int changed = 0;
        TObject* sender = nullptr;
    } seen;
    TNotifyEvent_ changing{[](void* d, TObject*) noexcept { ++static_cast<Seen*>(d)->changing; }, &seen};
    TNotifyEvent_ changed{[](void* d, TObject* sender) noexcept {
                              ++static_cast<Seen*>(d)->changed;
                              static_cast<Seen*>(d)->sender = sender;
                          },
                          &seen};
    EXPECT_EQ(list_->SetOnChanging(changing), S_OK);
    EXPECT_EQ(list_->SetOnChange(changed), S_OK);
    Add(*list_, u"a");
    EXPECT_EQ(seen.changing, 1);
    EXPECT_EQ(seen.changed, 1);
    // The sender is the runtime list inside the object, not the interface the caller holds.
    EXPECT_EQ(seen.sender, &static_cast<TStringList_*>(list_.Get())->StringList());

    TNotifyEvent_ read;
    EXPECT_EQ(list_->GetOnChange(&read), S_OK);
    // The getter gives back both halves of the record, so a caller can save a handler and set it
    // again later.
    EXPECT_EQ(read.Code, changed.Code);
    EXPECT_EQ(read.Data, &seen);
    // An empty record switches the notification off: the count stays at 1 though "b" is added, and
    // the getter then reports a null code.
    EXPECT_EQ(list_->SetOnChange({}), S_OK);
    Add(*list_, u"b");
    EXPECT_EQ(seen.changed, 1);
    EXPECT_EQ(list_->GetOnChange(&read), S_OK);
    EXPECT_EQ(read.Code, nullptr);
}

TEST_F(StringListIntfTest, ToStringArrayHandsOverNewStrings)
{
    // The marker shows that an empty list writes null instead of leaving the pointer alone.
    TWideStr* array = reinterpret_cast<TWideStr*>(0x1);
    EXPECT_EQ(list_->ToStringArray(&array), S_OK);
    EXPECT_EQ(array, nullptr);
    Add(*list_, u"pierwszy");
    Add(*list_, nullptr);
    Add(*list_, u"trzeci ż");
    EXPECT_EQ(list_->ToStringArray(&array), S_OK);
    ASSERT_EQ(FzArrayLength(array), 3);
    EXPECT_EQ(Text(array[0]), u"pierwszy"_qs);
    // An empty string is null inside the array as well, so its readers must expect null elements.
    EXPECT_EQ(array[1], nullptr);
    EXPECT_EQ(FzWideStrLength(array[2]), 8);
    // The caller owns the strings as well as the array, and this call releases both.
    FzWideStrArrayFree(array);
}

// --- Files ------------------------------------------------------------------------------

class StringListIntfFiles : public StringListIntfTest
{
protected:
    // If the folder can't be made, this fatal failure keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const char* name) const { return dir_.path() + u'/' + QString::fromUtf8(name); }
    static std::u16string U16(const QString& s) { return s.toStdU16String(); }
    // Returns nothing so that ASSERT can be used. The file closes at the end of the function,
    // before a list opens it.
    void Write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened gives empty bytes, so comparing them with the expected content
    // fails.
    QByteArray Read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The temporary string lives until the call has returned, so the pointer into it stays valid
    // throughout.
    HRESULT Load(IStringList& list, const QString& file) { return list.LoadFromFile(U16(file).c_str()); }
    HRESULT Save(IStringList& list, const QString& file) { return list.SaveToFile(U16(file).c_str()); }

    QTemporaryDir dir_;
};

TEST_F(StringListIntfFiles, ReadingFollowsTheByteOrderMarkElseWindows1250)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The same two strings in four encodings, with CRLF, LF and CR as line ends in turn. The last
    // case mixes CR and CRLF, and its closing break adds no third string. The UTF-16 cases give
    // their lengths because a zero byte would otherwise end the literal.
    const Case cases[] = {
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + u"zażółć\r\nb"_qs.toUtf8()},
        {"UTF-16LE mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(u"zażółć\nb"), 16)},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\x00z\x00\x61\x01\x7C\x00\xF3\x01\x42\x01\x07\x00\r\x00\x62", 18)},
        {"no mark", QByteArray("za\xBF\xF3\xB3\xE6\rb\r\n")},
    };
    for (const Case& c : cases) {
        Write(Path("in.txt"), c.bytes);
        IntfPtr<IStringList> list = NewStringList();
        ASSERT_EQ(Load(*list, Path("in.txt")), S_OK) << c.what;
        EXPECT_EQ(Items(*list), (QStringList{u"zażółć"_qs, u"b"_qs})) << c.what;
    }
}

TEST_F(StringListIntfFiles, WritingKeepsTheEncodingRead)
{
    Write(Path("utf8.txt"), QByteArray("\xEF\xBB\xBF") + u"ą\nb"_qs.toUtf8());
    ASSERT_EQ(Load(*list_, Path("utf8.txt")), S_OK);
    Add(*list_, u"ć");
    ASSERT_EQ(Save(*list_, Path("out.txt")), S_OK);
    // The mark is kept, but the line ends aren't: the LF that was read comes out as CRLF, and the
    // last string gets one too.
    EXPECT_EQ(Read(Path("out.txt")), QByteArray("\xEF\xBB\xBF") + u"ą\r\nb\r\nć\r\n"_qs.toUtf8());

    Write(Path("be.txt"), QByteArray("\xFE\xFF\x00x", 4));
    IntfPtr<IStringList> be = NewStringList();
    ASSERT_EQ(Load(*be, Path("be.txt")), S_OK);
    ASSERT_EQ(Save(*be, Path("be-out.txt")), S_OK);
    // Eight bytes: the mark, x, CR and LF, each with the high byte first.
    EXPECT_EQ(Read(Path("be-out.txt")), QByteArray("\xFE\xFF\x00x\x00\r\x00\n", 8));
}

TEST_F(StringListIntfFiles, NewListsWriteWindows1250UnlessCharactersWouldBeLost)
{
    Add(*list_, u"Zażółć gęślą");
    ASSERT_EQ(Save(*list_, Path("ansi.txt")), S_OK);
    // All these letters exist in Windows-1250, so each takes one byte and no mark is written.
    EXPECT_EQ(Read(Path("ansi.txt")), QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9\r\n"));

    // The euro sign has a place in Windows-1250 but the two characters before it don't, so the
    // whole file changes to UTF-8 with a mark. The mark then lets the list be read back unchanged.
    Add(*list_, u"日本 €");
    ASSERT_EQ(Save(*list_, Path("wide.txt")), S_OK);
    EXPECT_EQ(Read(Path("wide.txt")), QByteArray("\xEF\xBB\xBF") + u"Zażółć gęślą\r\n日本 €\r\n"_qs.toUtf8());
    IntfPtr<IStringList> back = NewStringList();
    ASSERT_EQ(Load(*back, Path("wide.txt")), S_OK);
    EXPECT_EQ(Items(*back), Items(*list_));

    // A list read as Windows-1250 that gains such a character also keeps it.
    IntfPtr<IStringList> ansi = NewStringList();
    // Reading a file without a mark sets Windows-1250 as the encoding to keep, and the added omega
    // then overrides it on saving.
    ASSERT_EQ(Load(*ansi, Path("ansi.txt")), S_OK);
    Add(*ansi, u"Ωmega");
    ASSERT_EQ(Save(*ansi, Path("ansi.txt")), S_OK);
    EXPECT_TRUE(Read(Path("ansi.txt")).startsWith("\xEF\xBB\xBF"));
}

TEST_F(StringListIntfFiles, FileErrorsAndRelativeNames)
{
    EXPECT_EQ(Load(*list_, Path("missing.txt")), STRLIST_E_FOPEN);
    EXPECT_TRUE(StringListErrorMessage().startsWith(u"Nie można otworzyć pliku \""_qs));
    // Saving doesn't create missing folders, and it has a result code and an exception class of
    // its own.
    EXPECT_EQ(Save(*list_, Path("no/such/folder/x.txt")), STRLIST_E_FCREATE);
    EXPECT_THROW(CheckStringList(Save(*list_, Path("no/such/folder/x.txt"))), EFCreateError);

    // The file must really exist in the folder made current below, so that loading it fails
    // because of the relative name and not because it's missing.
    Write(Path("rel.txt"), "x");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    EXPECT_EQ(list_->LoadFromFile(u"rel.txt"), STRLIST_E_FOPEN);
    EXPECT_EQ(list_->SaveToFile(u"written.txt"), STRLIST_E_FCREATE);
    EXPECT_EQ(list_->LoadFromFile(nullptr), STRLIST_E_FOPEN);
    // The current folder belongs to the whole process, so it's put back for later tests. The
    // checks since the change are EXPECT, which lets a failed one still reach this line.
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(Path("written.txt")));
}
