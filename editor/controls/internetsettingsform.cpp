/*
 * Shows and edits proxy settings in a modal dialog built in code at fixed positions. The form
 * works on its own settings object, filled from and read back as one packed string, so the
 * caller's data changes only after the dialog is accepted. The radio buttons and the check box
 * write to that object at once and then have the controls redrawn from it, whereas the text fields
 * are read only on confirmation. A flag tells a redraw from a user's choice, because setting a
 * control in code raises the same signals as a click.
 */
#include "editor/controls/internetsettingsform.h"

#include "core/net/internetsettings.h"
#include "platform/os/uiservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace editor {

namespace {

// A bold font set on the group is inherited by the widgets inside it, which is why they are passed
// to SettingsNormalFont.
QGroupBox* SettingsGroup(QWidget* Parent, const QString& Caption, bool Bold)
{
    auto* group = new QGroupBox(Caption, Parent);
    if (Bold) {
        QFont font = group->font();
        font.setBold(true);
        group->setFont(font);
    }
    return group;
}

// Children of a bold group keep the normal weight.
void SettingsNormalFont(QWidget* Widget)
{
    QFont font = Widget->font();
    font.setBold(false);
    Widget->setFont(font);
}

} // namespace

TTarn2LIBInternetSettingsForm::TTarn2LIBInternetSettingsForm(QWidget* Owner)
    : QDialog(Owner), FInternetSettings(std::make_unique<core::TTarn2LIBInternetSettings>())
{
    setObjectName(QStringLiteral("Tarn2LIBInternetSettingsForm"));
    setWindowTitle(QStringLiteral("Ustawienia połączenia internetowego"));
    // CustomizeWindowHint drops the default title-bar buttons, so only the hints named here
    // remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The controls have absolute positions inside this size: the tabs end at 4 + 294 = 298 and the
    // buttons take 304 to 328.
    setFixedSize(337, 334);

    Tabs = new QTabWidget(this);
    Tabs->setGeometry(4, 4, 329, 294);
    auto* proxyPage = new QWidget();
    Tabs->addTab(proxyPage, QStringLiteral("Proxy"));

    auto* proxyGroup = SettingsGroup(proxyPage, QStringLiteral("Konfiguracja serwera proxy"), true);
    proxyGroup->setGeometry(6, 4, 311, 256);
    RBNoProxy = new QRadioButton(QStringLiteral("Bez proxy"), proxyGroup);
    RBProxySystem = new QRadioButton(QStringLiteral("Używaj systemowych ustawień proxy"), proxyGroup);
    RBSetProxyAPP = new QRadioButton(QStringLiteral("Ustaw serwer proxy dla aplikacji"), proxyGroup);
    auto* radios = new QButtonGroup(this);
    int y = 20;
    for (QRadioButton* radio : {RBNoProxy, RBProxySystem, RBSetProxyAPP}) {
        SettingsNormalFont(radio);
        radio->setGeometry(10, y, 290, 18);
        radios->addButton(radio);
        y += 18;
    }
    RBNoProxy->setObjectName(QStringLiteral("RBNoProxy"));
    RBProxySystem->setObjectName(QStringLiteral("RBProxySystem"));
    RBSetProxyAPP->setObjectName(QStringLiteral("RBSetProxyAPP"));
    // Checked before the signal is connected: RadioChange would otherwise run UpdateControls while
    // the edit fields do not exist yet.
    RBProxySystem->setChecked(true);
    connect(radios, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool Checked) {
        // Changing the choice toggles two buttons, one off and one on; acting on the checked one
        // alone handles the change once.
        if (Checked)
            RadioChange();
    });

    LEAdresHTTP = LabelledEdit(proxyGroup, QStringLiteral("Adres http"), "LEAdresHTTP", 10, 78, 200);
    LEPortHTTP = LabelledEdit(proxyGroup, QStringLiteral("Port http"), "LEPortHTTP", 220, 78, 80);
    cb_SameSettings = new QCheckBox(QStringLiteral("To samo dla https"), proxyGroup);
    cb_SameSettings->setObjectName(QStringLiteral("cb_SameSettings"));
    SettingsNormalFont(cb_SameSettings);
    cb_SameSettings->setGeometry(10, 116, 200, 18);
    connect(cb_SameSettings, &QCheckBox::toggled, this, [this] { SameSettingsChange(); });
    LEAdresHTTPs = LabelledEdit(proxyGroup, QStringLiteral("Adres https"), "LEAdresHTTPs", 10, 136, 200);
    LEPortHTTPs = LabelledEdit(proxyGroup, QStringLiteral("Port https"), "LEPortHTTPs", 220, 136, 80);

    GBDodatkowe = SettingsGroup(proxyGroup, QStringLiteral("Ustawienia dodatkowe"), false);
    GBDodatkowe->setObjectName(QStringLiteral("GBDodatkowe"));
    SettingsNormalFont(GBDodatkowe);
    GBDodatkowe->setGeometry(6, 178, 299, 72);
    LEUser = LabelledEdit(GBDodatkowe, QStringLiteral("Nazwa użytkownika"), "LEUser", 8, 16, 136);
    LEPass = LabelledEdit(GBDodatkowe, QStringLiteral("Hasło"), "LEPass", 152, 16, 136);
    LEPass->setEchoMode(QLineEdit::Password);
    b1 = new QPushButton(QStringLiteral("bez nazwy i hasła"), GBDodatkowe);
    b1->setObjectName(QStringLiteral("b1"));
    // At height 0 the button sits on the group's title line, right of its caption. As a child of
    // the group it is greyed together with it.
    b1->setGeometry(168, 0, 120, 16);
    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });

    // The web-service page stays hidden: the dialog neither fills nor reads it.
    auto* servicesPage = new QWidget();
    const int servicesTab = Tabs->addTab(servicesPage, QStringLiteral("Web Services"));
    auto* advanced = SettingsGroup(servicesPage, QStringLiteral("Opcje zaawansowane"), true);
    advanced->setGeometry(6, 4, 311, 200);
    auto* caption1 = new QLabel(QStringLiteral("Ustawienia parametrów odpowiadających za"), advanced);
    auto* caption2 = new QLabel(QStringLiteral("Połączenie z bramką eDeklaracje"), advanced);
    caption1->setGeometry(10, 20, 290, 16);
    caption2->setGeometry(10, 36, 290, 16);
    // The pointers are not kept; these fields can be reached only through the object names given
    // here.
    LabelledEdit(advanced, QStringLiteral("Adres WSDL"), "LEWSDLLocation", 10, 58, 290);
    LabelledEdit(advanced, QStringLiteral("WSDL Service"), "LEWSDLService", 10, 100, 290);
    LabelledEdit(advanced, QStringLiteral("WSDL Port"), "LEWSDLPort", 10, 142, 290);
    Tabs->setTabVisible(servicesTab, false);

    BOk = new QPushButton(QStringLiteral("Zapamiętaj"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setGeometry(164, 304, 82, 24);
    BOk->setDefault(true);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    BClose = new QPushButton(QStringLiteral("Anuluj"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setGeometry(250, 304, 82, 24);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);

    // Hooked up last, since UpdateControls touches nearly every control made above. The call that
    // follows fills the form for the initial settings.
    FInternetSettings->OnChange = [this] { UpdateControls(); };
    UpdateControls();
}

TTarn2LIBInternetSettingsForm::~TTarn2LIBInternetSettingsForm()
{
    // The callback captures the form, so it is removed before the members are destroyed.
    FInternetSettings->OnChange = nullptr;
}

// Stacks a label of height 16 on an edit of height 22, so a pair takes 38 pixels: at Y = 78 it
// ends at 116, just where the https check box begins. Parent owns both widgets.
QLineEdit* TTarn2LIBInternetSettingsForm::LabelledEdit(QWidget* Parent, const QString& Caption, const char* Name, int X,
                                                       int Y, int Width)
{
    auto* label = new QLabel(Caption, Parent);
    SettingsNormalFont(label);
    label->setGeometry(X, Y, Width, 16);
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    SettingsNormalFont(edit);
    edit->setGeometry(X, Y + 16, Width, 22);
    label->setBuddy(edit);
    // Ties the label to its edit so that LabelOf can find it when the two are enabled or greyed
    // together.
    edit->setProperty("EditLabel", QVariant::fromValue<QObject*>(label));
    return edit;
}

QLabel* TTarn2LIBInternetSettingsForm::LabelOf(const QLineEdit* Edit) const
{
    // Null for an edit that was not made by LabelledEdit, so callers test the result.
    return qobject_cast<QLabel*>(Edit->property("EditLabel").value<QObject*>());
}

// Copies by way of the packed string, so the form neither keeps nor alters the caller's object. A
// null Value is passed on as an empty string. The controls are not refreshed here; that is left to
// OnChange.
void TTarn2LIBInternetSettingsForm::SetInternetSettings(const core::TTarn2LIBInternetSettings* Value)
{
    FInternetSettings->SetAsString(Value ? Value->asString() : QString());
}

void TTarn2LIBInternetSettingsForm::RadioChange()
{
    // The update sets the buttons from the settings: that is no choice of the user's.
    if (FUpdating)
        return;
    FInternetSettings->SetIgnoreProxy(RBNoProxy->isChecked());
    FInternetSettings->SetUseUserProxy(RBSetProxyAPP->isChecked() && !RBNoProxy->isChecked());
    UpdateControls();
}

void TTarn2LIBInternetSettingsForm::SameSettingsChange()
{
    // UpdateControls ticks this box too, and for the system or no-proxy choices the tick is only
    // display, so neither case may reach the stored proxy.
    if (FUpdating || !RBSetProxyAPP->isChecked())
        return;
    // This is a copy: a change in it counts only once it is handed back through SetProxy.
    core::THTTPAddress proxy = FInternetSettings->Proxy();
    proxy.SetSameSettings(cb_SameSettings->isChecked());
    FInternetSettings->SetProxy(proxy);
    UpdateControls();
}

// Only fills the two fields; the settings receive the asterisks when the dialog is confirmed.
void TTarn2LIBInternetSettingsForm::b1Click()
{
    LEUser->setText(QStringLiteral("*"));
    LEPass->setText(QStringLiteral("*"));
}

void TTarn2LIBInternetSettingsForm::BOkClick()
{
    FInternetSettings->SetUseUserProxy(!RBProxySystem->isChecked());
    // With the system choice this block is skipped, so the addresses shown for information are not
    // written into the application's proxy.
    if (FInternetSettings->UseUserProxy()) {
        core::THTTPAddress proxy = FInternetSettings->Proxy();
        proxy.SetAddressHTTP(LEAdresHTTP->text());
        proxy.SetPortHTTP(LEPortHTTP->text());
        proxy.SetAddressHTTPS(LEAdresHTTPs->text());
        proxy.SetPortHTTPS(LEPortHTTPs->text());
        proxy.SetSameSettings(cb_SameSettings->isChecked());
        FInternetSettings->SetProxy(proxy);
        FInternetSettings->SetUserName(LEUser->text());
        FInternetSettings->SetPassword(LEPass->text());
    }
    accept();
}

// Redraws the whole form from the settings. Each setChecked below can raise signals that lead back
// here, and the flag makes such a nested call return at once. It is cleared only on the last line,
// so an early return added in between would leave the form deaf to later choices.
void TTarn2LIBInternetSettingsForm::UpdateControls()
{
    if (FUpdating)
        return;
    FUpdating = true;
    core::TTarn2LIBInternetSettings& settings = *FInternetSettings;
    // Two flags encode three choices: ignore wins over user, and neither set means the system
    // proxy.
    const bool ignore = settings.IgnoreProxy();
    const bool user = settings.UseUserProxy();
    // 1.
    if (ignore)
        RBNoProxy->setChecked(true);
    else if (user)
        RBSetProxyAPP->setChecked(true);
    else
        RBProxySystem->setChecked(true);

    const QList<QLineEdit*> addressEdits = {LEAdresHTTP, LEPortHTTP, LEAdresHTTPs, LEPortHTTPs};
    // The label is greyed with its field, so the pair reads as one control.
    auto enable = [this](QLineEdit* Edit, bool Enabled) {
        Edit->setEnabled(Enabled);
        if (QLabel* label = LabelOf(Edit))
            label->setEnabled(Enabled);
    };
    if (!user) {
        // 2. No application proxy.
        for (QLineEdit* edit : addressEdits)
            enable(edit, false);
        cb_SameSettings->setEnabled(false);
        enable(LEUser, false);
        enable(LEPass, false);
        // Disabling the group also disables the button inside it, which is not handled separately.
        GBDodatkowe->setEnabled(false);
        if (ignore) {
            for (QLineEdit* edit : addressEdits)
                edit->clear();
            cb_SameSettings->setChecked(true);
        } else {
            // The system's addresses are shown in greyed fields, for reading only.
            const core::THTTPAddress system = settings.SysProxy();
            LEAdresHTTP->setText(system.FAddressHTTP);
            LEPortHTTP->setText(system.FPortHTTP);
            LEAdresHTTPs->setText(system.FAddressHTTPS);
            LEPortHTTPs->setText(system.FPortHTTPS);
            cb_SameSettings->setChecked(system.FSameSettings);
        }
        LEUser->clear();
        LEPass->clear();
    } else {
        // 3. The application's proxy.
        const core::THTTPAddress proxy = settings.Proxy();
        LEAdresHTTP->setText(proxy.FAddressHTTP);
        LEPortHTTP->setText(proxy.FPortHTTP);
        LEAdresHTTPs->setText(proxy.FAddressHTTPS);
        LEPortHTTPs->setText(proxy.FPortHTTPS);
        cb_SameSettings->setChecked(proxy.FSameSettings);
        LEUser->setText(settings.UserName());
        LEPass->setText(settings.Password());
        // Enabling the group is not enough: Qt keeps a child that was disabled by itself disabled,
        // so the fields greyed in the other branch are enabled one by one.
        GBDodatkowe->setEnabled(true);
        cb_SameSettings->setEnabled(true);
        enable(LEUser, true);
        enable(LEPass, true);
        enable(LEAdresHTTP, true);
        enable(LEPortHTTP, true);
        // Read after the box was set from the proxy a few lines above. With the box ticked the
        // https fields stay visible but greyed.
        const bool separate = !cb_SameSettings->isChecked();
        enable(LEAdresHTTPs, separate);
        enable(LEPortHTTPs, separate);
    }
    FUpdating = false;
}

// Packed is both input and output: it is replaced only when the dialog is accepted, and on false
// it keeps the value it came with. True means confirmed, not that something changed.
bool EditInternetSettings(QWidget* Owner, QString& Packed)
{
    TTarn2LIBInternetSettingsForm form(Owner);
    core::TTarn2LIBInternetSettings given;
    given.SetAsString(Packed);
    form.SetInternetSettings(&given);
    if (platform::UIServices().ExecModal(&form) != QDialog::Accepted)
        return false;
    Packed = form.InternetSettings()->asString();
    return true;
}

} // namespace editor
