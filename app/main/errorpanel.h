#pragma once

// The document window's error panel (the count button with its check boxes, the error
// window in a scroll box under it) and its quick-information panel. The window owns
// one TErrorPanel; its operations of the same names forward here.

#include "interfaces/enginedocument.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QCheckBox;
class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace editor {
class TFMErrorBox;
}

namespace app {

class TDocumentsForm;

// How the count button looks for the highest range of the visible items.
struct TErrorButtonLook
{
    bool Filled = false;
    QColor Background;
    QColor Font;
    bool Italic = false;
    bool Bold = false;
};
TErrorButtonLook ErrorButtonLook(interfaces::TFormularzeZUV_ErrorRange Range);

// The identifiers of the field hints the user can hide, with the item that lets them
// be shown again.
struct THiddenHintItem
{
    const char16_t* ID;
    const char16_t* Text;
    const char16_t* TextExt;
};
extern const THiddenHintItem kHiddenHintItems[4];

class TErrorPanel
{
public:
    // Makes the status tool bar and the error window inside the window's top area.
    explicit TErrorPanel(TDocumentsForm* Form, QWidget* StatusParent, QWidget* ScrollBox);
    ~TErrorPanel();

    // --- The error window --------------------------------------------------------------
    void WypelnijOknoBledow(bool AlwaysUpdateHeight);
    void Fill(bool AlwaysUpdateHeight);
    void UpdateErrorsStatusPanel();
    void OpenErrorBox(bool AVisible);
    void cAllErrorsChange();
    void cShowHideChange();
    void ErrorBoxHideError(const QString& ErrID, bool Hide);
    void ErrorBoxGotoLink(const QString& Link);
    bool GotoRegisteredCMDProc_(const QString& Cmd, const QString& Param);
    // The error area's height: 0 while hidden, else the box's height + 1 up to a quarter
    // of the page area.
    int ErrorAreaHeight(int PageAreaHeight) const;
    // The height the user drags the error area's lower edge to: at least
    // kMinErrorAreaHeight, and the pages keep kMinPageAreaHeight of their area.
    void SetErrorAreaHeight(int Height);
    static constexpr int kMinErrorAreaHeight = 10;
    static constexpr int kMinPageAreaHeight = 40;

    QWidget* ErrorStatusPanel = nullptr;
    QToolButton* bOpenErrorBox = nullptr;
    QCheckBox* cAllErrors = nullptr;
    QCheckBox* cShowHide = nullptr;
    QScrollArea* ErrorScrollArea = nullptr;
    QWidget* ErrorScrollBoxSplitter = nullptr; // shown with the error window
    editor::TFMErrorBox* ErrorBox = nullptr;
    QTimer TimerWypelnijOknoBledow;
    int FillCount = 0; // fills done (the tests count collapsed requests)

    // --- Quick information -------------------------------------------------------------
    void ShowFastInfo(const QString& AText, bool ok, int ATimeLen);
    void HideFastInfoPanel(bool Allways, bool Isbtn);
    bool FastInfoVisible() const;
    bool FastInfoWaitsForOK() const;
    QString FastInfoText() const;

    QFrame* FastInfoPanel = nullptr;
    QLabel* FastInfoLabel = nullptr;
    QWidget* FastInfoBottomLayout = nullptr;
    QPushButton* FastInfoButtonOK = nullptr;
    QWidget* MilkRectangle = nullptr;
    QGraphicsOpacityEffect* FastInfoOpacity = nullptr;
    QGraphicsOpacityEffect* MilkOpacity = nullptr;
    QPropertyAnimation* FastInfoPanelAnimation = nullptr;
    std::unique_ptr<QTimer> FShowFastInfoTimer;
    bool FNoShowFastInfoMouseHide = false;

    // The pending link command.
    std::unique_ptr<QTimer> FTimerCMD;
    QString FCMD;
    QString FCMDPArams;

private:
    void AddDocumentItems(const platform::IntfPtr<model::IVKD5DaneDokumentu>& Dane,
                          const platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza>& Def, bool Several,
                          std::vector<model::IVKD5DaneDokumentu*>& Visited);
    void AfterCheckChange(bool Checked);
    void PlaceFastInfo();

    TDocumentsForm* FForm;
    // The click watch of the quick-information panel and its label.
    QObject* FClickFilter = nullptr;
    bool FAlwaysUpdateHeight = false;
};

// While true, ShowFastInfo does nothing (an import sets it for its run).
bool& FastInfoSuppressed();

} // namespace app
