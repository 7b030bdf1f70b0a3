#pragma once
// The three small windows of the print dialog: the print window over one print dialog
// frame, the profile editor the frame's profile menu asks, and the correction-position
// window that hosts a field-position correction editor. None of them stores anything;
// the print window's placement is kept by whoever made it.
#include "print/dialog/printerframe.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace print {

enum class TPrintFormBorderStyle { bsSizeable, bsNone };

// How the next print windows are made; the print-window object sets them before it
// creates one. Qt window flags stand in for style bits: the child form is a widget
// placed inside its owner, the ordinary one a top-level window.
struct TPrintFormSettings
{
    // Owner, null for none; cleared when that window goes, since the settings outlive it.
    QPointer<QWidget> ParentWindow;
    bool Child = false; // borderless child inside ParentWindow
    TPrintFormBorderStyle BorderStyle = TPrintFormBorderStyle::bsSizeable;
    int Left = 0;
    int Top = 0;
    int Width = 0; // 0 or below: no placement stored
    int Height = 0;
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised
};
TPrintFormSettings& PrintFormSettings();

// The available area of each screen the print window may be placed on, the primary
// screen first. None installed: the application's screens; tests install fixed areas.
struct PrintFormScreensService
{
    using ServiceType = std::function<QList<QRect>()>;
};
QList<QRect> PrintFormScreenAreas();

// Where a window with Bounds goes: where it stands when it overlaps one of the Areas,
// otherwise onto the nearest one (a placement stored on a screen that is gone). Its
// size stays; the top-left corner is kept inside the area.
QPoint PrintFormPositionOnScreens(const QRect& Bounds, const QList<QRect>& Areas);

// The native window of this process whose id is Handle; null when it names none.
QWidget* PrintFormWindowOfHandle(intptr_t Handle);

class TPrintForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* AOwner = nullptr);
    ~TPrintForm() override;

    TVKD2VCLCustomPrinterFrame* PrinterFrame = nullptr;

    QString PrintTitle() const { return PrinterFrame->PrintTitle(); }
    void SetPrintTitle(const QString& Value);
    bool IsCancel() const { return PrinterFrame->IsCancel(); }
    QString CaptionOrg() const { return FCaptionOrg; }
    // Applies the creation settings' placement and state (run when shown).
    void ApplyPlacement();
    // Asked when the window is to close, with the answer so far; false keeps it open.
    void SetOnCloseQuery(std::function<bool(bool)> Value) { FOnCloseQuery = std::move(Value); }
    // The frame's correction editor: a new correction-position window with its editor.
    void GetFieldsCorrectEditorFrame(QObject* Sender, QDialog*& Window, TVKD2VCLCustomFieldsCorrectFrame*& Frame);

signals:
    void Destroyed(TPrintForm* Form);

protected:
    void showEvent(QShowEvent* Event) override;
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    std::function<bool(bool)> FOnCloseQuery;
    QString FCaptionOrg;
    bool FPlaced = false;
    // The preview was refreshed as the window showed and nothing came between.
    bool FRefreshedAtShow = false;
};

// The profile editor of the frame's profile menu; fills and reads a request.
class TVKD2VCLProfileEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TVKD2VCLProfileEditorForm(QWidget* AOwner = nullptr);

    QComboBox* c_Printers = nullptr;
    QLineEdit* e_ProfileName = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancel = nullptr;

    // Refuses an empty name, then a missing printer, each with its message.
    void b_OKClick();
};

// Runs the profile editor for a frame's request (the frame's OnProfileEditor).
bool RunProfileEditor(TProfileEditorRequest& Request, QWidget* Owner);

// Hosts a correction editor frame made by its caller; frees itself on close.
class TFieldsCorrectPositionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFieldsCorrectPositionForm(QWidget* AOwner = nullptr);
    // A window with a new correction editor frame in it.
    static TFieldsCorrectPositionForm* CreateWithEditor(QWidget* AOwner);
    QWidget* FieldsCorrectFrame() const { return FFieldsCorrectFrame; }
    // The hosted frame when it is a correction editor frame.
    TVKD2VCLCustomFieldsCorrectFrame* EditorFrame() const;
    void SetFieldsCorrectFrame(QWidget* Frame);

private:
    QWidget* FFieldsCorrectFrame = nullptr;
};

} // namespace print
