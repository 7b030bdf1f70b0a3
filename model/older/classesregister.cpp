/*
 * Translates between the names written in files and the model's classes, and within each class
 * between parameter names and their codes and value types. FClasses holds the entries in order of
 * registration and FIndexes, position for position, their lookup tables; FByClass and FByName lead
 * to that position. Names are turned to upper case both when registered and when looked up by key,
 * so case does not matter there. A class must be registered before its value keys. The three
 * process-wide registers exist between StartUpOlderModel and ShutDownOlderModel and belong to the
 * main thread.
 */
#include "model/older/classesregister.h"

#include "model/older/corrections.h"
#include "model/older/vocabulary.h"

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

#include <climits>
#include <memory>
#include <tuple>

namespace model {

namespace {

QString AlreadyRegisteredText()
{
    return QStringLiteral("Classes Register: Ta klasa jest już zarejestrowana!");
}

QString RepeatedKeyText(const QString& name)
{
    return QStringLiteral("Classes Register: Wartość klucza '") + name + QStringLiteral("' powtarza się!");
}

QStringList UpperNames(const QStringList& names)
{
    QStringList upper;
    upper.reserve(names.size());
    for (const QString& n : names)
        upper << platform::UpperCase(n);
    return upper;
}

struct Registers
{
    std::unique_ptr<TVKD2ClassesRegister> graph;
    std::unique_ptr<TVKD2ClassesRegister> data;
    std::unique_ptr<TVKD2ClassesRegister> formul;
};

// The pointers are null until StartUpOlderModel and again after ShutDownOlderModel, and the
// accessors below then answer null.
Registers gRegisters;

} // namespace

QString ShortestName(const QStringList& Names)
{
    // Among names of equal length the first wins, as the comparison is strict: from LAYER, L, W it
    // picks L. The starting limit means a name of 100 characters or more is never picked; with no
    // candidate the answer is empty.
    QString best;
    qsizetype bestLength = 100;
    for (const QString& n : Names)
        if (n.size() < bestLength) {
            best = n;
            bestLength = n.size();
        }
    return best;
}

TVKD2ClassesRegister::TVKD2ClassesRegister() = default;
TVKD2ClassesRegister::~TVKD2ClassesRegister() = default;

void TVKD2ClassesRegister::RegisterClass(TVKD2BasicClass BasicClass, const QStringList& Names, bool Duplicate)
{
    const QStringList names = UpperNames(Names);
    // The walk of the design: classes in order, for each first "is it this class",
    // then its names against each new name; the first hit raises.
    const int registeredAt = FByClass.value(BasicClass, INT_MAX);
    // Holds the class position, the name's place within that class and its place among the new
    // names. Tuples compare from the left, so the smallest is the hit a nested walk would meet
    // first. If class 0 has A, B and the new names are B, A, the hits are (0,1,0) and (0,0,1); the
    // second is smaller and A is reported.
    std::tuple<int, qsizetype, qsizetype> conflict{INT_MAX, 0, 0};
    for (qsizetype n = 0; n < names.size(); ++n) {
        const auto it = FByName.constFind(names[n]);
        if (it == FByName.cend())
            continue;
        const int c = it.value();
        const std::tuple<int, qsizetype, qsizetype> hit{c, FClasses[size_t(c)].KeyNames.indexOf(names[n]), n};
        if (hit < conflict)
            conflict = hit;
    }
    const int conflictClass = std::get<0>(conflict);
    // On a tie the class message wins, because the walk tests a class before its names. With the
    // class already at position 2, a name clash at 2 gives this message, while a clash at 1 gives
    // the repeated key message.
    if (registeredAt != INT_MAX && registeredAt <= conflictClass)
        throw platform::Exception(AlreadyRegisteredText());
    if (conflictClass != INT_MAX)
        throw platform::Exception(RepeatedKeyText(names[std::get<2>(conflict)]));

    // Nothing has been changed up to here, so a refused registration leaves the register as it
    // was. The entry and its index are appended together to keep their positions equal.
    const int index = int(FClasses.size());
    FClasses.push_back({names, BasicClass, {}, Duplicate});
    FIndexes.emplace_back();
    FByClass.insert(BasicClass, index);
    // No name here belongs to an earlier class any more; a name that is skipped is one repeated
    // within the new list.
    for (const QString& n : names)
        if (!FByName.contains(n))
            FByName.insert(n, index);
}

void TVKD2ClassesRegister::RegisterValuesKey(TVKD2BasicClass BasicClass, int ID, uint16_t ValueType,
                                             const QStringList& Names)
{
    // Value keys for a class that is not registered are dropped without an error.
    const auto at = FByClass.constFind(BasicClass);
    if (at == FByClass.cend())
        return;
    TRegisteredClasses& cls = FClasses[size_t(at.value())];
    ClassIndex& index = FIndexes[size_t(at.value())];
    const QStringList names = UpperNames(Names);
    // Existing entries in order, each of their names against each new name.
    std::tuple<int, qsizetype, qsizetype> conflict{INT_MAX, 0, 0};
    // The same search as in RegisterClass, but within this class only: two classes may use the
    // same parameter name with different codes and types.
    for (qsizetype n = 0; n < names.size(); ++n) {
        const auto it = index.byName.constFind(names[n]);
        if (it == index.byName.cend())
            continue;
        const int e = it.value();
        const std::tuple<int, qsizetype, qsizetype> hit{
            e, cls.RegisteredValues[size_t(e)].ValueKeyNames.indexOf(names[n]), n};
        if (hit < conflict)
            conflict = hit;
    }
    if (std::get<0>(conflict) != INT_MAX)
        throw platform::Exception(RepeatedKeyText(names[std::get<2>(conflict)]));

    const int entry = int(cls.RegisteredValues.size());
    cls.RegisteredValues.push_back({names, ID, ValueType});
    for (const QString& n : names)
        if (!index.byName.contains(n))
            index.byName.insert(n, entry);
    // Several entries may share an ID. The names of each of them lead to it, but the way back,
    // ValueNameByID, goes to the entry registered first.
    if (!index.byID.contains(ID))
        index.byID.insert(ID, entry);
}

const TRegisteredClasses* TVKD2ClassesRegister::Find(TVKD2BasicClass BasicClass, const ClassIndex** index) const
{
    const auto at = FByClass.constFind(BasicClass);
    if (at == FByClass.cend())
        return nullptr;
    // Set only when the class is found, so callers must check the answer before they touch the
    // index.
    if (index)
        *index = &FIndexes[size_t(at.value())];
    return &FClasses[size_t(at.value())];
}

TVKD2BasicClass TVKD2ClassesRegister::ClassByKeyName(const QString& KeyName) const
{
    const auto it = FByName.constFind(platform::UpperCase(KeyName));
    return it == FByName.cend() ? nullptr : FClasses[size_t(it.value())].BasicClass;
}

TVKD2Basic* TVKD2ClassesRegister::CreateByKeyName(const QString& KeyName) const
{
    const TVKD2BasicClass cls = ClassByKeyName(KeyName);
    // Null has two causes: an unknown name, or a class registered by name only, without a
    // constructor.
    return cls && cls->Create ? cls->Create() : nullptr;
}

bool TVKD2ClassesRegister::DuplicateByKeyName(const QString& KeyName) const
{
    const auto it = FByName.constFind(platform::UpperCase(KeyName));
    return it != FByName.cend() && FClasses[size_t(it.value())].Duplicate;
}

QString TVKD2ClassesRegister::KeyNameByClass(TVKD2BasicClass BasicClass) const
{
    const TRegisteredClasses* cls = Find(BasicClass);
    // Of all the names accepted in reading, the shortest is the one given back.
    return cls ? ShortestName(cls->KeyNames) : QString();
}

int TVKD2ClassesRegister::ValueIDByName(TVKD2BasicClass BasicClass, const QString& ValueKeyName) const
{
    const ClassIndex* index = nullptr;
    const TRegisteredClasses* cls = Find(BasicClass, &index);
    if (!cls)
        return 0;
    const auto it = index->byName.constFind(platform::UpperCase(ValueKeyName));
    // 0 also answers for an unknown class or name, so a key registered with code 0 cannot be told
    // from a missing one.
    return it == index->byName.cend() ? 0 : cls->RegisteredValues[size_t(it.value())].ValueKeyCode;
}

QString TVKD2ClassesRegister::ValueNameByID(TVKD2BasicClass BasicClass, int ValueKeyCode) const
{
    const ClassIndex* index = nullptr;
    const TRegisteredClasses* cls = Find(BasicClass, &index);
    if (!cls)
        return {};
    const auto it = index->byID.constFind(ValueKeyCode);
    return it == index->byID.cend() ? QString() : ShortestName(cls->RegisteredValues[size_t(it.value())].ValueKeyNames);
}

uint16_t TVKD2ClassesRegister::ValueTypeByName(TVKD2BasicClass BasicClass, const QString& ValueKeyName) const
{
    const ClassIndex* index = nullptr;
    const TRegisteredClasses* cls = Find(BasicClass, &index);
    if (!cls)
        return 0;
    const auto it = index->byName.constFind(platform::UpperCase(ValueKeyName));
    // An unknown key gives 0, the same type LoadParamsFromNode uses when it has no register.
    return it == index->byName.cend() ? 0 : cls->RegisteredValues[size_t(it.value())].ValueType;
}

bool TVKD2ClassesRegister::IsValueKeyName(TVKD2BasicClass BasicClass, const QString& Name) const
{
    const ClassIndex* index = nullptr;
    // The order of the two tests matters: index is still null when Find fails, and the short
    // circuit keeps it from being used.
    return Find(BasicClass, &index) && index->byName.contains(platform::UpperCase(Name));
}

TVKD2BasicClass TVKD2ClassesRegister::ClassByName(const QString& ClassName) const
{
    // Compares the class's own name, not its key names, and unlike the key lookups it respects
    // case. There is no table for this, so it walks the entries in order.
    for (const TRegisteredClasses& cls : FClasses)
        if (cls.BasicClass && QLatin1StringView(cls.BasicClass->ClassName) == ClassName)
            return cls.BasicClass;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The process-wide registers

TVKD2ClassesRegister* GraphClassesRegister()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return gRegisters.graph.get();
}

TVKD2ClassesRegister* DataClassesRegister()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return gRegisters.data.get();
}

TVKD2ClassesRegister* FormulClassesRegister()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return gRegisters.formul.get();
}

void StartUpOlderModel()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // A repeated call does nothing; the graph register stands for all three, as they are created
    // and dropped together.
    if (gRegisters.graph)
        return;
    gRegisters.graph = std::make_unique<TVKD2ClassesRegister>();
    gRegisters.data = std::make_unique<TVKD2ClassesRegister>();
    gRegisters.formul = std::make_unique<TVKD2ClassesRegister>();
    // The registers are already in place by now, so the accessors work while the vocabulary is
    // being filled. The first three arguments are of one type, and a swap among them would still
    // compile.
    FillVocabulary(*gRegisters.formul, *gRegisters.graph, *gRegisters.data, VocabularyClasses());
}

void ShutDownOlderModel()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    FreeUserFieldsCorrectList();
    // Dropping the registers also makes graph null again, which lets a later StartUpOlderModel
    // build a fresh set.
    gRegisters.formul.reset();
    gRegisters.data.reset();
    gRegisters.graph.reset();
    ForgetVocabularyStandIns();
}

} // namespace model
