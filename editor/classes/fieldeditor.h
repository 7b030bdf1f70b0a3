#pragma once

// The in-place editor of a field, as far as the switch editor needs it: the field
// rectangle it edits, loading and saving the field, the accept event, the deferred
// action after the current event, keys and the context menu. The text, amount and
// date editors complete it; the switch editor toggles a switch field.

#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;

namespace model {
class IVKD5DaneDokumentu;
}

namespace editor {

class TEditorTimer;

// The rectangle over a data field, as its editor sees it.
class TFieldRectangle : public QWidget
{
    Q_OBJECT
public:
    TFieldRectangle(QWidget* Parent, interfaces::IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document);
    ~TFieldRectangle() override;

    interfaces::IFormularzeZUV_DataField* DataField() const { return FDataField.Get(); }
    model::IVKD5DaneDokumentu* DaneDokumentu() const { return FDocument.Get(); }
    // The field may not be edited here (a read-only document, a locked field).
    bool ReadOnlyForEditing = false;
    // Refreshes the buttons and information panels beside the field.
    virtual void UpdatePanels(bool Force);

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> FDataField;
    platform::IntfPtr<model::IVKD5DaneDokumentu> FDocument;
};

class TMainFieldEditor : public QObject
{
    Q_OBJECT
public:
    // The editor's layout is made over the rectangle, inside AParent.
    TMainFieldEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                     QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);
    ~TMainFieldEditor() override;

    TFieldRectangle* FieldRectangle() const { return FFieldRectangle; }
    interfaces::IFormularzeZUV_DataField* DataField() const;
    // The control that takes the keys, the clicks and the context menu.
    QWidget* Layout() const { return FLayout; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // Shows the field's value.
    virtual void Load(bool Force);
    // Stores the edited value; with Calculate the document recalculates from the field.
    virtual void Save(bool Validate, bool Calculate);
    // Raised after an accepted value.
    std::function<void(TMainFieldEditor* Sender)> OnAcceptValue;
    // Runs Action after the current event (one pending action; a second replaces it).
    void RunDeferred(std::function<void()> Action);
    // Escape: leaves the field unchanged.
    virtual void EscapeAction();
    std::function<void(TMainFieldEditor* Sender)> OnEscape;

    QChar DecimalSeparator, ThousandSeparator, DateSeparator;
    QString DateFormat;

protected:
    // A key on the layout; true when handled.
    virtual bool KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift);
    virtual void LayoutClicked();
    // Brings the context menu up to date before it opens.
    virtual void UpdateMenu();
    void SetPopupMenu(QMenu* Menu);
    bool eventFilter(QObject* Object, QEvent* Event) override;

private:
    QPointer<TFieldRectangle> FFieldRectangle;
    QWidget* FLayout;
    QPointer<QMenu> FPopupMenu;
    std::unique_ptr<TEditorTimer> FDeferredTimer;
    std::function<void()> FDeferredAction;
};

// The editor of a switch field: a click, Space, Enter or the menu's "Zaznacz" item
// turns the switch over, stores it and recalculates.
class TMainCheckBoxEditor : public TMainFieldEditor
{
    Q_OBJECT
public:
    TMainCheckBoxEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                        QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);

    virtual void Click();
    bool Modified() const { return FModified; }

protected:
    bool KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift) override;
    void LayoutClicked() override;
    void UpdateMenu() override;

private:
    bool FModified = false;
};

} // namespace editor
