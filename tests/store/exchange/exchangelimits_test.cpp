// The exchange reader's bounds: no document type (and so no entity expansion), a file
// read only up to the store's limit, and no more forms than the store's limit, the
// forms read one by one as the text streams by.

#include "store/exchange/dataformrw.h"
#include "store/storelimits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::IntfPtr;
using store::TDataFormReadWrite;

const QString kDocumentTypeRefused =
    QStringLiteral("Dokument zawiera deklarację typu dokumentu (DOCTYPE), której format wymiany danych nie "
                   "przewiduje. Dokument nie został wczytany.");

// Entities nested ten deep, each ten times the one below: a short text that would read
// as ten billion characters.
QByteArray ExchangeLimitsEntityBomb(const QByteArray& Root)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + Root + " [\n<!ENTITY e0 \"aaaaaaaaaa\">\n";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            text += "&e" + QByteArray::number(i - 1) + ';';
        text += "\">\n";
    }
    return text + "]>\n";
}

// A container that counts the forms it makes.
class ExchangeLimitsCounting : public TDataFormReadWrite
{
public:
    ExchangeLimitsCounting() : TDataFormReadWrite(true, 3) { }
    int Made = 0;

protected:
    store::TDataFormRW* CreateFormObject(const QString& ID, platform::TDateTime CreationDate,
                                         int32_t AXmlVersion) override
    {
        ++Made;
        return TDataFormReadWrite::CreateFormObject(ID, CreationDate, AXmlVersion);
    }
};

// Forms empty forms under the root, each as "<form/>".
QByteArray ExchangeLimitsEmptyForms(int Forms)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<root version_xml=\"3\">";
    text.reserve(text.size() + Forms * 7 + 7);
    for (int i = 0; i < Forms; ++i)
        text += "<form/>";
    return text + "</root>";
}

QString ExchangeLimitsTooMany(int Limit)
{
    return QStringLiteral("Dane zawierają ponad %1 formularzy (z załącznikami), więcej niż program wczytuje naraz. "
                          "Dane nie zostały wczytane.")
        .arg(Limit);
}

bool ExchangeLimitsWrite(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

TEST(ExchangeLimits, DocumentTypeIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wymiana.xml"));
    // Small enough to expand today, to show that nothing of it is taken.
    QByteArray small = "<?xml version=\"1.0\"?>\n<!DOCTYPE root [<!ENTITY a \"aaaa\">]>\n"
                       "<root version_xml=\"2\"><form form_symbol=\"PIT\" id=\"1\"><notes>&a;&a;</notes></form></root>";
    ASSERT_TRUE(ExchangeLimitsWrite(path, small));
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(true, 2));
    EXPECT_EQ(c->LoadFromFile(path), 0);
    EXPECT_EQ(c->FormCount(), 0);

    ASSERT_TRUE(ExchangeLimitsWrite(
        path, ExchangeLimitsEntityBomb("root") + "<root><form form_symbol=\"PIT\"><notes>&e9;</notes></form></root>"));
    EXPECT_EQ(c->LoadFromFile(path), 0);

    // A single form's text: refused as well, and the form says why.
    auto form = c->NewFormObject(QStringLiteral("F"), 1, 2);
    form->SetAsXML(
        QString::fromUtf8(ExchangeLimitsEntityBomb("form") + "<form form_symbol=\"PIT\"><notes>&e9;</notes></form>"));
    EXPECT_EQ(form->GetLastErrorText(), kDocumentTypeRefused);
    EXPECT_EQ(form->GetNotes(), QString());
}

TEST(ExchangeLimits, FileBeyondTheLimitIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wymiana.xml"));
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<root version_xml=\"2\"><form form_symbol=\"PIT\" id=\"1\"><notes>"
        + QByteArray(2000, 'n') + "</notes></form></root>";
    ASSERT_TRUE(ExchangeLimitsWrite(path, xml));
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(true, 2));

    store::StoreLimits().ExchangeFileBytes = xml.size();
    EXPECT_EQ(c->LoadFromFile(path), 1) << "a file of exactly the limit";
    store::StoreLimits().ExchangeFileBytes = xml.size() - 1;
    EXPECT_EQ(c->LoadFromFile(path), 0);
    EXPECT_EQ(c->FormCount(), 0);
}

TEST(ExchangeLimits, FormsBeyondTheLimitAreNotReadAndNotMade)
{
    // A file of many empty forms: each becomes an object some hundred times the size of
    // its text, so their number is bounded. The reader stops at the first form beyond
    // the limit, having made no more than the limit.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wymiana.xml"));
    store::StoreLimits().ExchangeForms = 1000;
    IntfPtr<ExchangeLimitsCounting> c(core::New<ExchangeLimitsCounting>());

    ASSERT_TRUE(ExchangeLimitsWrite(path, ExchangeLimitsEmptyForms(1000)));
    EXPECT_EQ(c->LoadFromFile(path), 1000) << "a file of exactly the limit";
    EXPECT_EQ(c->LoadError(), QString());

    ASSERT_TRUE(ExchangeLimitsWrite(path, ExchangeLimitsEmptyForms(200000)));
    c->Made = 0;
    EXPECT_EQ(c->LoadFromFile(path), 0);
    EXPECT_EQ(c->FormCount(), 0);
    EXPECT_EQ(c->Made, 1000);
    EXPECT_EQ(c->LoadError(), ExchangeLimitsTooMany(1000));

    // Attachments count with their forms.
    QByteArray nested = "<root version_xml=\"3\"><form form_symbol=\"PIT\"><child_forms>";
    for (int i = 0; i < 1000; ++i)
        nested += "<form form_symbol=\"PIT/B\"/>";
    nested += "</child_forms></form></root>";
    ASSERT_TRUE(ExchangeLimitsWrite(path, nested));
    EXPECT_EQ(c->LoadFromFile(path), 0);
    EXPECT_EQ(c->LoadError(), ExchangeLimitsTooMany(1000));
    // A single form's text too: it stops at the limit and says why.
    auto form = c->NewFormObject(QStringLiteral("F"), 1, 3);
    form->SetAsXML(QString::fromLatin1(
        nested.mid(nested.indexOf("<form"), nested.lastIndexOf("</root>") - nested.indexOf("<form"))));
    EXPECT_EQ(form->GetLastErrorText(), ExchangeLimitsTooMany(1000));
    EXPECT_LE(form->ChildFormCount(), 999);

    // Within the limit, the forms and their attachments are read.
    store::StoreLimits().ExchangeForms = 1001;
    EXPECT_EQ(c->LoadFromFile(path), 1);
    EXPECT_EQ(c->GetFormObject(0)->ChildFormCount(), 1000);
    EXPECT_EQ(c->LoadError(), QString());
}

TEST(ExchangeLimits, TextThatDoesNotParseToItsEndGivesNoForms)
{
    // Read form by form, the text is still judged whole: a fault after the forms, or in
    // the middle of one, leaves none of them.
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(true, 3));
    const QByteArray sound = ExchangeLimitsEmptyForms(3);
    c->SetAsXML(QString::fromLatin1(sound));
    EXPECT_EQ(c->FormCount(), 3);
    for (const QByteArray& text :
         {sound.left(sound.size() - 2), sound + "<root/>", QByteArray(sound).replace("<form/><form/>", "<form><form/>"),
          QByteArray(sound).insert(sound.indexOf("<form/>") + 5, " a=\"1\" a=\"2\"")}) {
        SCOPED_TRACE(text.toStdString());
        c->SetAsXML(QString::fromLatin1(text));
        EXPECT_EQ(c->FormCount(), 0);
        EXPECT_FALSE(c->LoadError().isEmpty());
    }
    // Another root: no exchange document, no forms, nothing to say.
    c->SetAsXML(QStringLiteral("<inny><form/></inny>"));
    EXPECT_EQ(c->FormCount(), 0);
}

TEST(ExchangeLimits, ReKeyingManyFormsKeepsLookUpsTrue)
{
    // Enough forms for the indexes, re-keyed out of order, one removed on the way.
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(true, 2));
    QList<store::TDataFormRW*> forms;
    for (int i = 0; i < 40; ++i)
        forms << c->NewFormObject(QStringLiteral("T%1").arg(i), 1, 2);
    EXPECT_EQ(c->FindForm(u"t7"_qs), forms[7]) << "keys compare without letter case";
    for (int i = 39; i >= 0; --i)
        forms[i]->SetID(QStringLiteral("F%1").arg(i));
    c->Delete(10);
    forms[20]->SetID(u"F20b"_qs);
    forms[30]->SetID(u"F31"_qs); // a second form of that ID: the first one wins
    EXPECT_EQ(c->FormCount(), 39);
    EXPECT_EQ(c->FindForm(u"F10"_qs), nullptr);
    EXPECT_EQ(c->FindForm(u"F20"_qs), nullptr);
    EXPECT_EQ(c->FindForm(u"f20B"_qs), forms[20]);
    EXPECT_EQ(c->FindForm(u"F31"_qs), forms[30]);
    EXPECT_EQ(c->FindForm(u"F39"_qs), forms[39]);
    EXPECT_EQ(c->GetFormObject(10), forms[11]);
}

} // namespace
