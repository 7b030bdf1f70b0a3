#pragma once

// A tree of named form sections: the form chooser groups forms by them. Each catalogue
// item and form entry carries one (its root has no name), built from a module's family
// groups and subgroups or from the server's catalogue, and written into the catalogue
// text in a one-line form of nested "<SE>name...</SE>" tags.

#include "core/base/interfacedobject.h"
#include "abi/formsection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace store {

// The deepest a section tree read from text or a path goes; nothing that groups forms
// comes near it, and everything that walks a tree may rely on it.
inline constexpr int kMaxSectionDepth = 64;

class TFormSection_ver1_0
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormSection_ver1_0>
{
public:
    TFormSection_ver1_0() = default;
    ~TFormSection_ver1_0() override;

    // The binary operations.
    void Clear() noexcept override;
    interfaces::TWideStr Name() noexcept override;
    int32_t SubSectionCount() noexcept override;
    interfaces::IFormSection_ver1_0* Get_Subsections(int32_t Index) noexcept override;
    interfaces::TWideStr Get_Symbol(int32_t index) noexcept override;
    int32_t SymbolCount() noexcept override;

    const QString& GetName() const { return FName; }
    const QStringList& Symbols() const { return FSymbols; }
    // The child object at Index; null outside the range.
    TFormSection_ver1_0* GetSubSectionObject(int32_t Index) const;
    // Null for a root, and once the parent is gone.
    TFormSection_ver1_0* Parent() const { return FParent; }

    // Adds a new child and returns it: "\" in Text nests the rest under it (a path, up to
    // kMaxSectionDepth levels), "#a,b" after the name attaches the symbols a and b (comma
    // text). The uppermost new section is returned, not the deepest.
    TFormSection_ver1_0* AddSectionPath(const QString& Text);

    // The one-line text form: "<SE>", the name, the children's forms, "</SE>"; a
    // section without a name gives only its children's forms. Symbols are not written.
    // Characters that the reader takes as structure ("<", ">", "&", "\", "#", line
    // breaks) are written as "&lt;", "&gt;", "&amp;", "&bsol;", "&num;", "&cr;",
    // "&lf;" (none holds a character the reader splits at), so every name reads back
    // as it was.
    QString AsString() const;
    // Reads a text form and appends what it describes under this section (nothing is
    // cleared first). Reading stops at text that is neither a tag nor "\", and at a
    // section that would lie more than kMaxSectionDepth levels below this one.
    void SetAsString(const QString& Value);

private:
    // Depth: how far below the section being read into this section lies.
    TFormSection_ver1_0* AddPath(QStringView Text, bool Escaped, int Depth = 0);
    void DetachChildren() noexcept;
    static void ReleaseSubSections(std::vector<platform::IntfPtr<TFormSection_ver1_0>> Pending) noexcept;

    QString FName;
    QStringList FSymbols;
    std::vector<platform::IntfPtr<TFormSection_ver1_0>> FSubSections;
    TFormSection_ver1_0* FParent = nullptr; // holds no reference
};

// The name as the text form writes it, and back. Unescaping leaves an "&" that starts
// none of the written forms as it stands, so texts written before escaping read alike.
QString EscapeSectionName(const QString& Name);
QString UnescapeSectionName(QStringView Text);

} // namespace store
