#pragma once

#include "core/base/interfacedobject.h"
#include "core/base/types.h"
#include "platform/runtime/datetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace core {

class TTarn2LIBInterfacedObjectForStructureXML;

// What the XML structure loader sees of every element object it builds. Internal to
// the program (never handed to form modules). Has no IID: holders of this interface
// reach the object through MainObject() and a class check.
class ITarn2LIBInterfacedObjectForStructureXML : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBInterfacedObjectForStructureXML, platform::IInterface)
public:
    // False: the attribute was not taken.
    virtual bool AddAttribute(const QString& AName, const QString& AValue) = 0;
    // The child's index (0 or more); -1 when not accepted; below -1 when recognised but
    // not taken. A child that is kept is kept through a counted reference.
    virtual int32_t AddElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString& AXMLName) = 0;
    // The element's text; false when it does not parse.
    virtual bool AddValue(const QString& Value) = 0;
    virtual platform::TObject* MainObject() = 0;
    virtual TTarn2LIBInterfacedObjectForStructureXML* Parent() = 0;
};

// Base of every object that the XML structure loader builds from an element. The
// hooks reject everything; descendants override what they accept. The parent link is
// not counted.
class TTarn2LIBInterfacedObjectForStructureXML
    : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBInterfacedObjectForStructureXML>
{
public:
    TTarn2LIBInterfacedObjectForStructureXML() = default;

    bool AddAttribute(const QString& AName, const QString& AValue) override;
    int32_t AddElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString& AXMLName) override;
    virtual int32_t InsertElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, int32_t index);
    bool AddValue(const QString& Value) override;

    // The two are not meant to be overridden (only forwarded, see below).
    platform::TObject* MainObject() override { return this; }
    TTarn2LIBInterfacedObjectForStructureXML* Parent() override { return FParent; }
    void SetParent(TTarn2LIBInterfacedObjectForStructureXML* Value) { FParent = Value; }

    // This object's own structure interface (derived classes reach the interface
    // through more than one of their interfaces).
    ITarn2LIBInterfacedObjectForStructureXML* AsStructureXML() { return this; }

protected:
    TTarn2LIBInterfacedObjectForStructureXML* FParent = nullptr;
};

// How the loader creates an object of a registered class (the design's virtual
// constructor without arguments): CreateStructureXML<TTarn2LIBInteger> and the like.
using TStructureXMLClass = TTarn2LIBInterfacedObjectForStructureXML* (*)();

template <class T>
TTarn2LIBInterfacedObjectForStructureXML* CreateStructureXML()
{
    return New<T>();
}

// Implements for classes below TTarn2LIBInterfacedObjectForStructureXML whose new
// interfaces extend ITarn2LIBInterfacedObjectForStructureXML. Such an interface brings a
// second copy of the structure operations; these overrides route that copy to Base's
// implementation (or to a descendant's override) and keep calls on the class
// unambiguous. A class that extends any other interface its base already implements
// writes the same kind of forwarding overrides for that interface's operations.
template <class Base, class... Intfs>
class ImplementsStructureXML : public platform::Implements<Base, Intfs...>
{
public:
    using platform::Implements<Base, Intfs...>::Implements;

    bool AddAttribute(const QString& AName, const QString& AValue) override
    {
        return Base::AddAttribute(AName, AValue);
    }
    int32_t AddElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString& AXMLName) override
    {
        return Base::AddElement(AElement, AXMLName);
    }
    bool AddValue(const QString& Value) override { return Base::AddValue(Value); }
    platform::TObject* MainObject() override { return Base::MainObject(); }
    TTarn2LIBInterfacedObjectForStructureXML* Parent() override { return Base::Parent(); }
};

// --- Scalar holders ---------------------------------------------------------------

class ITarn2LIBString : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBString, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual QString GetValue() = 0;
    virtual void SetValue(const QString& Value) = 0;
};

// 8-bit text in Windows-1250 (the design's ANSI code page; see core/types.h).
class ITarn2LIBAnsiString : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBAnsiString, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual QByteArray GetValue() = 0;
    virtual void SetValue(const QByteArray& Value) = 0;
};

class ITarn2LIBInteger : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBInteger, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual int32_t GetValue() = 0;
    virtual void SetValue(int32_t Value) = 0;
};

class ITarn2LIBDouble : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBDouble, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual double GetValue() = 0;
    virtual void SetValue(double Value) = 0;
};

class ITarn2LIBTDateTime : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBTDateTime, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual platform::TDateTime GetValue() = 0;
    virtual void SetValue(platform::TDateTime Value) = 0;
};

class ITarn2LIBBoolean : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBBoolean, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual bool GetValue() = 0;
    virtual void SetValue(bool Value) = 0;
};

class ITarn2LIBPoint : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBPoint, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual TPoint GetValue() = 0;
    virtual void SetValue(const TPoint& Value) = 0;
};

// --- Array holders (indexes from 0; an index outside raises ERangeError) -----------

class ITarn2LIBIntegerDynArray : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBIntegerDynArray, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual int32_t Count() = 0;
    virtual int32_t GetItem(int32_t Index) = 0;
    virtual void SetItem(int32_t Index, int32_t Value) = 0;
    // Appends; the new item's index.
    virtual int32_t Add(int32_t AItem) = 0;
    // A copy of the source's items; null changes nothing.
    virtual void Assign(ITarn2LIBIntegerDynArray* Source) = 0;
};

class ITarn2LIBStringDynArray : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBStringDynArray, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual int32_t Count() = 0;
    virtual QString GetItem(int32_t Index) = 0;
    virtual void SetItem(int32_t Index, const QString& Value) = 0;
};

class ITarn2LIBPointDynArray : public ITarn2LIBInterfacedObjectForStructureXML
{
    FZ_INTERFACE(ITarn2LIBPointDynArray, ITarn2LIBInterfacedObjectForStructureXML)
public:
    virtual int32_t Count() = 0;
    virtual TPoint GetItem(int32_t Index) = 0;
    virtual void SetItem(int32_t Index, const TPoint& Value) = 0;
    // Removes one point; an index outside does nothing.
    virtual void Delete(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual void Add(const TPoint& P) = 0;
    // A copy of the source's points; null changes nothing.
    virtual void Assign(ITarn2LIBPointDynArray* Source) = 0;
};

// Each holder parses its value from an element's text in AddValue; a failed parse
// only returns false.

// The text unchanged.
class TTarn2LIBString : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBString>
{
public:
    bool AddValue(const QString& Value) override;
    QString GetValue() override { return FValue; }
    void SetValue(const QString& Value) override { FValue = Value; }

protected:
    QString FValue;
};

// The text in Windows-1250; a character outside the code page becomes "?".
class TTarn2LIBAnsiString : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBAnsiString>
{
public:
    bool AddValue(const QString& Value) override;
    QByteArray GetValue() override { return FValue; }
    void SetValue(const QByteArray& Value) override { FValue = Value; }

protected:
    QByteArray FValue;
};

// "#" and hexadecimal (low 32 bits, stored even when a bad digit fails the parse),
// else TryStrToIntOrHex (sign, "$", "0x").
class TTarn2LIBInteger : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBInteger>
{
public:
    bool AddValue(const QString& Value) override;
    int32_t GetValue() override { return FValue; }
    void SetValue(int32_t Value) override { FValue = Value; }

protected:
    int32_t FValue = 0;
};

// A float with "." and no grouping. A first character that is no digit, sign or
// "." is a marker and skipped: "x2.5" and "2.5" both give 2.5.
class TTarn2LIBDouble : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBDouble>
{
public:
    bool AddValue(const QString& Value) override;
    double GetValue() override { return FValue; }
    void SetValue(double Value) override { FValue = Value; }

protected:
    double FValue = 0;
};

// "yyyy-MM-dd" with an optional "hh:mm" time; the first character is skipped as
// for TTarn2LIBDouble.
class TTarn2LIBTDateTime : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBTDateTime>
{
public:
    bool AddValue(const QString& Value) override;
    platform::TDateTime GetValue() override { return FValue; }
    void SetValue(platform::TDateTime Value) override { FValue = Value; }

protected:
    platform::TDateTime FValue = 0;
};

// True for "TRUE", "T" or "1" (letters a to z in either case), false otherwise;
// AddValue always succeeds.
class TTarn2LIBBoolean : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBBoolean>
{
public:
    bool AddValue(const QString& Value) override;
    bool GetValue() override { return FValue; }
    void SetValue(bool Value) override { FValue = Value; }

protected:
    bool FValue = false;
};

// Comma text "X,Y" (Y reset to 0 first); a third item makes the result false.
class TTarn2LIBPoint : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBPoint>
{
public:
    bool AddValue(const QString& Value) override;
    TPoint GetValue() override { return FValue; }
    void SetValue(const TPoint& Value) override { FValue = Value; }

protected:
    TPoint FValue;
};

// Comma text of integers ("#" hexadecimal or the 64-bit syntax, low 32 bits); a
// failing item ends the parse and the items after it stay 0.
class TTarn2LIBIntegerDynArray
    : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBIntegerDynArray>
{
public:
    bool AddValue(const QString& Value) override;
    int32_t Count() override { return int32_t(FItems.size()); }
    int32_t GetItem(int32_t Index) override;
    void SetItem(int32_t Index, int32_t Value) override;
    int32_t Add(int32_t AItem) override;
    void Assign(ITarn2LIBIntegerDynArray* Source) override;

protected:
    std::vector<int32_t> FItems;
};

// Comma text, one item per entry.
class TTarn2LIBStringDynArray
    : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBStringDynArray>
{
public:
    bool AddValue(const QString& Value) override;
    int32_t Count() override { return int32_t(FItems.size()); }
    QString GetItem(int32_t Index) override;
    void SetItem(int32_t Index, const QString& Value) override;

protected:
    QStringList FItems;
};

// Comma text of coordinates taken in pairs (X, Y); an odd last one gets Y = 0.
class TTarn2LIBPointDynArray
    : public ImplementsStructureXML<TTarn2LIBInterfacedObjectForStructureXML, ITarn2LIBPointDynArray>
{
public:
    TTarn2LIBPointDynArray() = default;
    explicit TTarn2LIBPointDynArray(const TPoints& APoints);

    bool AddValue(const QString& Value) override;
    int32_t Count() override { return int32_t(FItems.size()); }
    TPoint GetItem(int32_t Index) override;
    void SetItem(int32_t Index, const TPoint& Value) override;
    void Delete(int32_t Index) override;
    void Clear() override { FItems.clear(); }
    void Add(const TPoint& P) override { FItems.push_back(P); }
    void Assign(ITarn2LIBPointDynArray* Source) override;

protected:
    TPoints FItems;
};

} // namespace core
