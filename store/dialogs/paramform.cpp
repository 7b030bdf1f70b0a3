/*
 * Lets the user edit one folder path in a modal dialog and gives it back only when it is accepted.
 * ShowDBParamsDialog puts the caller's path in the field, runs the form and copies the field's
 * text out afterwards. That text is the state the handlers share: leaving the field, clearing it
 * and picking a folder all rewrite it, and the OK handler normalises it, checks or creates the
 * folder and closes the form. The install function registers ShowDBParamsDialog as a service, and
 * the uninstall function withdraws it.
 */
#include "store/dialogs/paramform.h"

#include "core/ui/messages.h"
#include "platform/os/uiservices.h"
#include "store/manager/dbsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace store {

namespace {

const QString kFolderWord = QStringLiteral("danych");
const QString kCaption = QStringLiteral("UWAGA!");

// Resolves a relative path against the current directory and removes "." and ".." parts:
// "data/../db" under /home/u gives "/home/u/db". Both callers handle empty text themselves before
// coming here.
QString Absolute(const QString& Path)
{
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

} // namespace

TFormularzeZUV_DBIniFile_ParamForm::TFormularzeZUV_DBIniFile_ParamForm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("TFormularzeZUV_DBIniFile_ParamForm"));
    setWindowTitle(QStringLiteral("Parametry tekstowej bazy danych"));
    setFixedSize(513, 97);

    Label11 = new QLabel(QStringLiteral("Folder danych"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(8, 8, 441, 16);

    e_DataPath = new QLineEdit(this);
    e_DataPath->setObjectName(QStringLiteral("e_DataPath"));
    e_DataPath->setGeometry(8, 26, 441, 22);
    // editingFinished comes from Enter or loss of focus, not from setText, so the handlers can
    // rewrite the field without setting this off again.
    connect(e_DataPath, &QLineEdit::editingFinished, this, [this] { e_DataPathExit(); });

    sb_DataPath = new QToolButton(this);
    sb_DataPath->setObjectName(QStringLiteral("sb_DataPath"));
    sb_DataPath->setText(QStringLiteral("X"));
    sb_DataPath->setGeometry(451, 26, 25, 22);
    connect(sb_DataPath, &QToolButton::clicked, this, [this] { sb_DataPathClick(); });

    b_DataPath = new QPushButton(QStringLiteral("..."), this);
    b_DataPath->setObjectName(QStringLiteral("b_DataPath"));
    b_DataPath->setGeometry(480, 26, 25, 22);
    // Keeps Enter bound to b_OK even while this button has the focus.
    b_DataPath->setAutoDefault(false);
    connect(b_DataPath, &QPushButton::clicked, this, [this] { b_DataPathClick(); });

    b_OK = new QPushButton(QStringLiteral("Akceptuj"), this);
    b_OK->setObjectName(QStringLiteral("b_OK"));
    b_OK->setGeometry(337, 67, 80, 22);
    b_OK->setDefault(true);
    connect(b_OK, &QPushButton::clicked, this, [this] { b_OKClick(); });

    b_Cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    b_Cancel->setObjectName(QStringLiteral("b_Cancel"));
    b_Cancel->setGeometry(425, 67, 80, 22);
    b_Cancel->setAutoDefault(false);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormularzeZUV_DBIniFile_ParamForm::e_DataPathExit()
{
    const QString text = e_DataPath->text();
    if (text.isEmpty())
        e_DataPath->setText(DBManagerSettings().KatalogDanychDefault);
    else
        e_DataPath->setText(Absolute(text));
}

void TFormularzeZUV_DBIniFile_ParamForm::sb_DataPathClick()
{
    e_DataPath->clear();
    // clear() does not emit editingFinished, so the default folder has to be filled in by a direct
    // call.
    e_DataPathExit();
}

void TFormularzeZUV_DBIniFile_ParamForm::b_DataPathClick()
{
    QString folder = e_DataPath->text();
    if (!platform::UIServices().SelectFolder(QStringLiteral("Wybór foldera do przechowywania danych"), folder))
        return;
    const QFileInfo picked(folder);
    // A chosen file stands for the folder that holds it: /data/base.ini gives /data.
    if (picked.isFile())
        folder = picked.absolutePath();
    e_DataPath->setText(folder);
}

void TFormularzeZUV_DBIniFile_ParamForm::b_OKClick()
{
    const QString text = e_DataPath->text();
    // Empty text stays empty here so that it reaches the error branch below instead of being
    // resolved to some folder.
    const QString path = text.isEmpty() ? text : Absolute(text);
    e_DataPath->setText(path);
    bool ok = false;
    if (path.isEmpty()) {
        core::AppMessageBox(QStringLiteral("Ścieżka folderu %1 nie może być pusta").arg(kFolderWord), kCaption,
                            platform::MB_ICONERROR);
    } else if (QFileInfo(path).isDir()) {
        ok = true;
    } else {
        // A file in the way or a folder that may not be made: the old data stays where
        // it is, nothing is switched.
        ok = QDir().mkpath(path) && QFileInfo(path).isDir();
        if (!ok)
            core::AppMessageBox(QStringLiteral("Nie można utworzyć folderu %1:").arg(kFolderWord) + u'"'
                                    + QStringLiteral("\n\n") + path + u'"' + QStringLiteral("\n\n")
                                    + QStringLiteral("Proszę wybrać właściwy folder."),
                                kCaption, platform::MB_ICONERROR);
    }
    if (!ok) {
        e_DataPath->setFocus();
        // Sets the result without closing the dialog; exec() keeps running until accept() or
        // reject().
        setResult(0);
        return;
    }
    accept();
}

bool ShowDBParamsDialog(QString& DataPath)
{
    TFormularzeZUV_DBIniFile_ParamForm form;
    form.e_DataPath->setText(DataPath);
    if (form.exec() != QDialog::Accepted)
        return false;
    // b_OKClick has already written the absolute path back to the field. On cancel this is not
    // reached and the caller's string stays as it was.
    DataPath = form.e_DataPath->text();
    return true;
}

void InstallDBParamsDialog()
{
    platform::InstallService<DBParamsDialogService>(&ShowDBParamsDialog);
}

void UninstallDBParamsDialog()
{
    const TDBParamsDialog installed = platform::Service<DBParamsDialogService>();
    // target() gives null when the service holds something other than a plain function of this
    // signature, so a dialog installed by someone else is left in place.
    if (const auto* target = installed.target<bool (*)(QString&)>(); target && *target == &ShowDBParamsDialog)
        platform::ResetService<DBParamsDialogService>();
}

} // namespace store
