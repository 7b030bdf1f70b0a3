/*
 * Builds the question window in code and keeps its radio buttons in FItems, where a button's
 * position is the index callers use. The constructor passes its texts through AddItem, and later
 * additions take the same path. ItemIndex and SetItemIndex read and write the checked state
 * straight on the buttons, so no separate selection is stored. OK goes through bOKClick, which
 * accepts only when ItemIndex finds a choice, while the cancel button rejects at once.
 */
#include "app/dialogs/decisionform.h"

#include "platform/os/uiservices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

TTarn2LIBDecisionForm::TTarn2LIBDecisionForm(QWidget* Owner, const QStringList& Items)
    : QDialog(Owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Tarn2LIBDecisionForm"));
    setSizeGripEnabled(true);
    resize(403, 247);
    TopLabel = new QLabel(this);
    TopLabel->setObjectName(QStringLiteral("TopLabel"));
    TopLabel->setWordWrap(true);
    TopLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TopLabel->setContentsMargins(4, 2, 4, 2);
    QFont bold = TopLabel->font();
    bold.setBold(true);
    TopLabel->setFont(bold);
    RadioPanel = new QWidget(this);
    RadioPanel->setObjectName(QStringLiteral("RadioPanel"));
    auto* radios = new QVBoxLayout(RadioPanel);
    radios->setContentsMargins(4, 4, 1, 4);
    radios->setSpacing(2);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TopLabel);
    layout->addWidget(RadioPanel);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bOK);
    bottom->addWidget(bCancel);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(bOK, &QPushButton::clicked, this, &TTarn2LIBDecisionForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (const QString& item : Items)
        AddItem(item);
    // Once shown: the first choice gets the focus.
    QTimer::singleShot(1, this, [this] {
        // Tested when the timer fires, not when it is set, so buttons added right after
        // construction count and an empty list is harmless. With the dialog as context, Qt drops
        // the call if the dialog is destroyed first.
        if (!FItems.empty())
            FItems.front()->setFocus();
    });
}

int TTarn2LIBDecisionForm::AddItem(const QString& Text)
{
    auto* button = new QRadioButton(Text, RadioPanel);
    // The size is read before the push, so the first button is Item0 and the name matches the
    // returned index.
    button->setObjectName(QStringLiteral("Item%1").arg(FItems.size()));
    RadioPanel->layout()->addWidget(button);
    FItems.push_back(button);
    return int(FItems.size()) - 1;
}

int TTarn2LIBDecisionForm::ItemIndex() const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->isChecked())
            return int(i);
    return -1;
}

void TTarn2LIBDecisionForm::SetItemIndex(int Value)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        // Radio buttons uncheck only outside their exclusive group.
        FItems[i]->setAutoExclusive(false);
        // With three buttons and Value 1, the pass leaves them off, on, off; Value -1 matches none
        // and clears all.
        FItems[i]->setChecked(int(i) == Value);
        FItems[i]->setAutoExclusive(true);
    }
}

QString TTarn2LIBDecisionForm::TopText() const
{
    return TopLabel->text();
}

void TTarn2LIBDecisionForm::SetTopText(const QString& Value)
{
    TopLabel->setText(Value);
}

void TTarn2LIBDecisionForm::bOKClick()
{
    if (ItemIndex() < 0) {
        platform::UIServices().MessageBox(QStringLiteral("Nie dokonano wyboru.") + QString(10, u' '),
                                          platform::UIServices().ApplicationTitle(),
                                          platform::MB_OK | platform::MB_ICONWARNING);
        // Returning without accept keeps the dialog open for another try.
        return;
    }
    accept();
}

} // namespace app
