#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace store {

// One per-ID value of a keyed list.
struct TVarListRec
{
    QString ID;
    platform::Variant Value;
};

// Values keyed by an ID, in insertion order.
struct TVarList
{
    std::vector<TVarListRec> FList;
};

// The value stored for ID (exact, case-sensitive match), or Null when there is none;
// Null never equals a value, so the first change check of an ID always says changed.
platform::Variant VarListGet(const TVarList& List, const QString& ID);
// Replaces the value of ID, or appends a new record.
void VarListPut(TVarList& List, const QString& ID, const platform::Variant& Value);

// The last value read or written of every stored setting, so that setters write only
// changes and folder getters read their key once. A cell starts empty (unassigned),
// and an empty cell always counts as changed.
class TMemValues : public platform::TObject
{
public:
    // True when the cell is empty or Null, or holds another value than the argument
    // (texts compare exactly, letter case included).
    static bool IsChange(const platform::Variant& Value, const QString& S);
    static bool IsChange(const platform::Variant& Value, bool B);
    static bool IsChange(const platform::Variant& Value, int32_t I);

    platform::Variant DBManagerModuleName;
    platform::Variant DictionaryInUserProfile;
    platform::Variant FormManager;
    platform::Variant HTMLViewer;
    platform::Variant KatalogDanych;
    platform::Variant KatalogDanychAplikacji;
    platform::Variant KatalogModulowFormularzy;
    platform::Variant KatalogUserProfile;
    platform::Variant NazwaBazyDanych;
    platform::Variant NazwaBazyDanychAplikacji;
    platform::Variant NazwaBazyUserProfile;
    platform::Variant PrintManager;
    platform::Variant KatalogTEMP;
    platform::Variant CreateTempQ3MFiles;
    platform::Variant DataInMemory;
    platform::Variant ColorizeFields;
    platform::Variant EDeklaracjeManager;
    platform::Variant DBManagerModuleDataBaseSymbol;
    platform::Variant KatalogDanychAplikacjiDoZastosowania;
    platform::Variant KatalogModulowFormularzyDoZastosowania;
    platform::Variant KatalogUserProfileDoZastosowania;
    platform::Variant DBManagerModuleNameDoZastosowania;
    platform::Variant DBManagerModuleDataBaseSymbolDoZastosowania;
    platform::Variant KatalogDanychDoZastosowania;
    platform::Variant ParametryBazDanych;
    platform::Variant ParametryBazDanychDoZastosowania;
    platform::Variant KartManagerModuleName;
    platform::Variant KartManagerModuleSymbol;
    platform::Variant ParametryKartotek;
    platform::Variant PeltonManager;
    platform::Variant KatalogDanychAplikacjiInRegistry;
    platform::Variant KatalogDanychAplikacjiInRegistryDoZastosowania;
    platform::Variant KatalogUserProfileInRegistry;
    platform::Variant KatalogUserProfileInRegistryDoZastosowania;
    platform::Variant DictionaryInRegistry;
    platform::Variant DictionaryInRegistryDoZastosowania;
    platform::Variant DictionaryInUserProfileDoZastosowania;
    platform::Variant RSSNewsActive;

    TVarList ParametryBazyDanych;
    TVarList ParametryBazyDanychDoZastosowania;
    TVarList ParametryKartoteki;
};

} // namespace store
