#pragma once

#include "store/import/xmlimport.h"

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace app {

using store::TProgressPositionStatus;

// The import's progress window: two bars, a list of steps coloured by their status
// (work, done, failed), a break button that turns into "Zamknij", and a report
// listed at the end that can be copied or saved. Shown by the caller while it works;
// each progress call lets pending events run, so the break button answers.
class TProgressbarForm : public QDialog
{
    Q_OBJECT

public:
    explicit TProgressbarForm(QWidget* Parent = nullptr);
    ~TProgressbarForm() override;

    QString TextTop() const;
    void SetTextTop(const QString& Value);
    QString TextBreakRaport() const { return FBreakRaportText; }
    void SetTextBreakRaport(const QString& Value) { FBreakRaportText = Value; }

    void Clear();
    // Inner level: row Position (from 1) gets Text and Status; a new position adds a
    // row. Break receives the break request.
    void ProgressEvent(int Position, int Max, bool& Break, TProgressPositionStatus Status, const QString& Text);
    // Outer level (Text is not used).
    void ProgressEvent0(int Position, int Max, bool& Break, TProgressPositionStatus Status, const QString& Text);
    // A report line (an error or not); a line equal in text and status is kept once.
    void RaportEvent(const QString& Text, bool IsError);
    void RaportClear() { FRaport.clear(); }
    // The end: "Zamknij", the break text as an error when the user broke off, then
    // the report framed in the list.
    void EndProgress();
    bool Breaked() const { return FBreak; }
    int ErrorCount() const { return FErrorCount; }
    // The rows as text (what "Kopiuj do schowka" copies and "Zapisz w pliku" saves).
    QString RowsText() const;
    void pm_CopyClick();
    void pm_SaveClick();

    QLabel* Label1 = nullptr;
    QLabel* l_Err = nullptr;
    QPushButton* b_Break = nullptr;
    QProgressBar* ProgressBar0 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* b_copy = nullptr;
    QMenu* PopupMenu = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void b_BreakClick();
    void AddRow(const QString& Text, TProgressPositionStatus Status);
    void SetRowStatus(int Row, TProgressPositionStatus Status);
    void BarStep(QProgressBar* Bar, int Position, int Max, bool& Break, TProgressPositionStatus Status);

    bool FBreak = false;
    bool FBreakIsClose = false; // b_Break carries the close result
    std::vector<std::pair<QString, TProgressPositionStatus>> FRaport;
    int FErrorCount = 0;
    QString FBreakRaportText;
};

} // namespace app
