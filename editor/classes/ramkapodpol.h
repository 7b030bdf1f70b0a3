#pragma once

// The sub-field frame: a panel shown under the edited field of a field that has
// sub-fields, holding a child page drawer that draws the sub-field form the form
// definition builds for that field, so that the sub-fields are filled in place.

#include "editor/classes/fieldeditor.h" // whole TMainFieldEditor: its QPointer converts here
#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "interfaces/tempcanvas.h"

#include <QFont>
#include <QGraphicsObject>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>
#include <vector>

namespace editor {

// A child layout of a page drawer, registered in the drawer's list of sub-drawer
// containers while it lives.
class TPodrysownik : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit TPodrysownik(TFMRysownik* Owner);
    ~TPodrysownik() override;

    TFMRysownik* OwnerRysownik() const { return FOwner; }
    virtual void Clear() { }
    // The drawer inside the container (none for the base).
    virtual TFMRysownik* MainRysownik() const { return nullptr; }
    // Where the container lies in its drawer.
    QRectF ParentedRectwithPodrysownicy() const { return mapRectToParent(boundingRect()); }
    QSizeF Size() const { return FSize; }
    void SetSize(QSizeF Value);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

private:
    QPointer<TFMRysownik> FOwner;
    QSizeF FSize;
};

// The measuring canvas lent to the form definition while it builds a sub-field form.
class TTempCanvas : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IVKD5TempCanvas>
{
public:
    explicit TTempCanvas(bool HasCanvas = true) : FHasCanvas(HasCanvas) { }
    core::TRect GetTextRect(const QString& tx) override;
    void SetFontHeight(int32_t AFontHeight) override;
    void SetFontName(const QString& AFontName) override;
    const QFont& Font() const { return FFont; }

private:
    bool FHasCanvas;
    QFont FFont;
};

class TRamkaPodpol;

// The drawer inside the frame: its fields are edited in place, the main page's editor
// saved and hidden meanwhile.
class TFMRysownikForRamkaPodpol : public TFMRysownik
{
    Q_OBJECT
public:
    explicit TFMRysownikForRamkaPodpol(TRamkaPodpol* Frame);
    void SetFieldRectVisible(bool Value) override;
    void SetPreciseFitText(bool Value) override;
    bool StartEditor(TFieldRectangle* Rectangle, bool StartByMouse, bool OpenContextMenu) override;
    bool StopEditor(bool Always) override;
    void SubFieldRectangleClick(TFieldRectangle* Rectangle);
    void FieldRectangleClick(TFieldRectangle* Rect) override { SubFieldRectangleClick(Rect); }
    // The page drawer whose field the frame serves.
    TFMRysownik* ParentEditorControler() const;

private:
    QPointer<TRamkaPodpol> FFrame;
};

class TRamkaPodpol : public TPodrysownik
{
    Q_OBJECT
public:
    explicit TRamkaPodpol(TFMRysownik* Owner);
    ~TRamkaPodpol() override;

    TMainFieldEditor* FieldEditor() const { return FFieldEditor; }
    void SetFieldEditor(TMainFieldEditor* Value);
    void Clear() override;
    TFMRysownik* MainRysownik() const override { return FRysownik; }
    // Shows or hides the frame; showing fades its background in.
    void SetFrameVisible(bool Value);
    double BackgroundOpacity() const { return FOpacity; }
    int PendingFreeCount() const { return int(FRysownikiDoUsuniecia.size()); }

    QRectF boundingRect() const override;
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem* Option, QWidget* Widget) override;

    static constexpr double kMargin = 10;

private:
    void Build();
    void QueueChildDrawer();

    QVariantAnimation fb;
    QPointer<TMainFieldEditor> FFieldEditor;
    QPointer<TFMRysownikForRamkaPodpol> FRysownik;
    std::vector<QPointer<TFMRysownikForRamkaPodpol>> FRysownikiDoUsuniecia;
    std::unique_ptr<TEditorTimer> FTimer1;
    double FOpacity = 0;
    QMetaObject::Connection FEditorGone;
};

} // namespace editor
