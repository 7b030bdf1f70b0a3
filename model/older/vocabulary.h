#pragma once

#include "model/older/basic.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace model {

class TVKD2ClassesRegister;
class TVKD2XMLParser;
class TXMLNode;

// The form-definition vocabulary as data: every element of the three registers with
// its class, names and entries (keys with their value types, and value names, whose
// type is 0). Names are stored as the format spells them, odd spellings included:
// stored files use them.
enum class TVocabularyRegister { Formul, Graph, Data };

struct TVocabularyEntry
{
    int ID;
    const char* Name;
    const char* ShortName; // null when the entry has one name
    uint16_t ValueType;
};

struct TVocabularyElement
{
    TVocabularyRegister Register;
    const char* ClassName;
    const char* Name;
    const char* ShortName; // null when the element has one name
    bool Repeatable;
    // The keys the element shares with its kind (field definitions, field values),
    // registered first, then its own entries.
    std::span<const TVocabularyEntry> SharedEntries;
    std::span<const TVocabularyEntry> Entries;
};

std::span<const TVocabularyElement> Vocabulary();

// The classes that implement elements of the vocabulary (matched by class name).
// Elements whose class is not among them get a stand-in that is known by name and
// makes no objects.
std::vector<TVKD2BasicClass> VocabularyClasses();

// Registers every element and entry of the vocabulary in its register.
void FillVocabulary(TVKD2ClassesRegister& AFormul, TVKD2ClassesRegister& AGraph, TVKD2ClassesRegister& AData,
                    const std::vector<TVKD2BasicClass>& AClasses);
// Frees the stand-ins made by FillVocabulary (after the registers are gone).
void ForgetVocabularyStandIns();

// How a container element reads its children: each child element's name is looked
// up in ClassRegister; a class found makes an object that reads the child and is
// then offered to Accept, which adds it where the container takes that class
// (taking a reference) or answers false (MisplacedMessage, and the object is
// dropped). A name not found is read as a parameter of the reader with
// ParamRegister; a child that is no parameter gets UnknownMessage. Messages go to the
// reader's AddErr; "%s" in them is the child's name.
struct TContainerRules
{
    TVKD2ClassesRegister* ClassRegister = nullptr;
    TVKD2ClassesRegister* ParamRegister = nullptr;
    std::function<bool(TVKD2Basic* AChild, const TXMLNode& ANode)> Accept;
    // Called on each new object before it reads (it hands down the resource module);
    // may be empty.
    std::function<void(TVKD2Basic* AChild)> Prepare;
    QString MisplacedMessage;
    QString UnknownMessage;
};

void ReadContainer(TVKD2XMLParser& AParser, const TXMLNode& AContainer, TVKD2Basic& AReader,
                   const TContainerRules& ARules);

} // namespace model
