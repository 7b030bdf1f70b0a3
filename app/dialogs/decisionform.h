#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace app {

// The decision window: the user picks one of several texts (radio buttons) under a
// bold top text; OK without a choice is refused with a warning.
class TTarn2LIBDecisionForm : public QDialog
{
    Q_OBJECT

public:
    TTarn2LIBDecisionForm(QWidget* Owner, const QStringList& Items);

    // A new radio button; its index.
    int AddItem(const QString& Text);
    // The first checked button, -1 when none; writing checks exactly that one (an
    // index outside the list unchecks all).
    int ItemIndex() const;
    void SetItemIndex(int Value);
    QString TopText() const;
    void SetTopText(const QString& Value);

    QLabel* TopLabel = nullptr;
    QWidget* RadioPanel = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;

private:
    void bOKClick();
    std::vector<QRadioButton*> FItems;
};

} // namespace app
