#pragma once

#include "model/older/basic.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace model {

// A key or value name of a registered class: its names (upper case), its ID and the
// variant type code of its values (0 for a value name).
struct TRegisteredVal
{
    QStringList ValueKeyNames;
    int ValueKeyCode = 0;
    uint16_t ValueType = 0;
};

struct TRegisteredClasses
{
    QStringList KeyNames; // upper case, in the order given
    TVKD2BasicClass BasicClass = nullptr;
    std::vector<TRegisteredVal> RegisteredValues;
    bool Duplicate = false; // the class may occur more than once in one text
};

// The keyword register: XML element names to classes, and per class its parameter
// keys and value names with their IDs and value types. Names compare ASCII
// case-insensitively; the first registration of a name wins; writers use the
// shortest name (of equal lengths the first). Look-ups are hashed.
class TVKD2ClassesRegister
{
public:
    TVKD2ClassesRegister();
    ~TVKD2ClassesRegister();
    TVKD2ClassesRegister(const TVKD2ClassesRegister&) = delete;
    TVKD2ClassesRegister& operator=(const TVKD2ClassesRegister&) = delete;

    // Raises "Classes Register: Ta klasa jest już zarejestrowana!" for a class
    // registered already and "Classes Register: Wartość klucza '<name>' powtarza się!"
    // for a name that any class of this register has.
    void RegisterClass(TVKD2BasicClass BasicClass, const QStringList& Names, bool Duplicate);
    // Nothing for a class not registered; raises the name message for a name the
    // class has already.
    void RegisterValuesKey(TVKD2BasicClass BasicClass, int ID, uint16_t ValueType, const QStringList& Names);

    TVKD2BasicClass ClassByKeyName(const QString& KeyName) const;
    // A new object made by the class's constructor; nil when none.
    TVKD2Basic* CreateByKeyName(const QString& KeyName) const;
    bool DuplicateByKeyName(const QString& KeyName) const;
    QString KeyNameByClass(TVKD2BasicClass BasicClass) const;
    int ValueIDByName(TVKD2BasicClass BasicClass, const QString& ValueKeyName) const;
    QString ValueNameByID(TVKD2BasicClass BasicClass, int ValueKeyCode) const;
    uint16_t ValueTypeByName(TVKD2BasicClass BasicClass, const QString& ValueKeyName) const;
    // Whether the name is one of the class's key or value names.
    bool IsValueKeyName(TVKD2BasicClass BasicClass, const QString& Name) const;

    // The registered class with that class name; nil when none.
    TVKD2BasicClass ClassByName(const QString& ClassName) const;
    const std::vector<TRegisteredClasses>& RegisteredClassesList() const { return FClasses; }

private:
    struct ClassIndex
    {
        QHash<QString, int> byName; // entry name -> entry index
        QHash<int, int> byID; // entry ID -> first entry with it
    };
    const TRegisteredClasses* Find(TVKD2BasicClass BasicClass, const ClassIndex** index = nullptr) const;

    std::vector<TRegisteredClasses> FClasses;
    std::vector<ClassIndex> FIndexes;
    QHash<QString, int> FByName; // element name -> class index
    QHash<TVKD2BasicClass, int> FByClass; // class -> class index
};

// The three process-wide registers; nil outside StartUpOlderModel..ShutDownOlderModel.
TVKD2ClassesRegister* GraphClassesRegister();
TVKD2ClassesRegister* DataClassesRegister();
TVKD2ClassesRegister* FormulClassesRegister();

// Creates the three registers (graph, data, form set, in this order) and fills them
// with the form-definition vocabulary. Main thread only.
void StartUpOlderModel();
void ShutDownOlderModel();

// The shortest of the names (of equal lengths the first; none of 100 characters or
// more); empty for none.
QString ShortestName(const QStringList& Names);

} // namespace model
