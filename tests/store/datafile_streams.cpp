/*
 * Checks the classes that keep whole texts as sections of .dta tables: data streams, their
 * defaults, form parameters and the list of forms. A test writes through the class and looks at
 * the raw keys, or writes raw keys and reads through the class, or goes through the class both
 * ways, so the stored form and the returned text are pinned together. The objects work on the
 * fixture's db_, so tests build a new one over db_.Get() when they read through the class after
 * Reopen().
 */
#include "store/data/streamtables.h"

#include "tests/store/datafile_fixture.h"

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataStreamDefaultFile;
using store::TFormularzeZUV_DataStreamFile;
using store::TFormularzeZUV_FormsListData;
using store::TFormularzeZUV_FormsParams;

const QString kStreams = QStringLiteral("DataStream.dta");
const QString kFormsList = QStringLiteral("FormsList.dta");

class StreamTablesTest : public testsupport::StoreDbTest
{
protected:
    // Builds a new object at every call, so a read after Reopen() cannot be answered from text an
    // earlier object still holds.
    IntfPtr<TFormularzeZUV_DataStreamFile> Streams()
    {
        return IntfPtr<TFormularzeZUV_DataStreamFile>(
            core::New<TFormularzeZUV_DataStreamFile>(db_.Get(), QStringLiteral("2025")));
    }
};

TEST_F(StreamTablesTest, SectionLinesReadBackWithoutTheLastLineBreak)
{
    db_->WriteString(kStreams, QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    db_->WriteString(kStreams, QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    // Lines are joined with CRLF and nothing follows the last one; a section that does not exist
    // reads as an empty text, not as an error.
    EXPECT_EQ(Streams()->GetAsString(QStringLiteral("S")), QStringLiteral("a=1\r\nb=2"));
    EXPECT_EQ(Streams()->GetAsString(QStringLiteral("brak")), QString());
    EXPECT_EQ(Streams()->GetDataAreaID(), QStringLiteral("2025"));
}

TEST_F(StreamTablesTest, TheOlderDataKeyReadsWithLineFeedsAndAWriteReplacesIt)
{
    // The older form holds the whole text in one Data key, with U+02D9 where a line ended. Reading
    // turns that character into a bare LF, so the result differs from the CRLF of the section
    // form.
    db_->WriteString(kStreams, QStringLiteral("S"), QStringLiteral("Data"), QStringLiteral("pierwszy\u02D9drugi"));
    auto streams = Streams();
    EXPECT_EQ(streams->GetAsString(QStringLiteral("S")), QStringLiteral("pierwszy\ndrugi"));
    streams->SetAsString(QStringLiteral("S"), QStringLiteral("x=1\r\ny=2"));
    Reopen();
    // The write has to remove the old key as well as add the new lines, or two versions of the
    // text would sit in one section.
    EXPECT_EQ(Read(kStreams, QStringLiteral("S"), QStringLiteral("Data")), QStringLiteral("<missing>"));
    EXPECT_EQ(Lines(kStreams, QStringLiteral("S")), (QStringList{QStringLiteral("x=1"), QStringLiteral("y=2")}));
    EXPECT_EQ(Streams()->GetAsString(QStringLiteral("S")), QStringLiteral("x=1\r\ny=2"));
}

// Every text comes back line for line after a save and a reload, whichever form the
// table keeps it in (line breaks as LF when the older form had to hold it).
TEST_F(StreamTablesTest, TextsTheSectionCannotHoldSurviveInTheDataKey)
{
    // Plain key lines would lose or alter several of these: a line without an equals sign, a
    // leading semicolon or space, a blank line, a section header, keys differing only in case, and
    // a key named like the older Data key.
    const QStringList texts = {
        QStringLiteral("KOD=1\r\nNAZWA=Zakład"),
        QStringLiteral("tekst bez znaku równości"),
        QStringLiteral(";komentarz\r\nx=1"),
        QStringLiteral(" wcięty\r\nx=1"),
        QStringLiteral("a=1\r\n\r\nb=2"),
        QStringLiteral("[Sekcja]\r\nx=1"),
        QStringLiteral("x=1\r\nX=2"),
        QStringLiteral("Data=zwykła linia"),
        QStringLiteral("a=1\r\n"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The same section is reused for every text, so each save must also clear what the
        // previous text left there, in either form.
        Streams()->SetAsString(QStringLiteral("S"), text);
        Reopen();
        QString expected = text;
        // One final line break is not kept: "a=1\r\n" comes back as "a=1".
        if (expected.endsWith(QStringLiteral("\r\n")))
            expected.chop(2);
        QString read = Streams()->GetAsString(QStringLiteral("S"));
        read.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(read, expected);
    }
}

TEST_F(StreamTablesTest, TheDefaultsLiveInTheirOwnTable)
{
    IntfPtr<TFormularzeZUV_DataStreamDefaultFile> defaults(
        core::New<TFormularzeZUV_DataStreamDefaultFile>(db_.Get(), QStringLiteral("A")));
    defaults->SetAsString(QStringLiteral("S"), QStringLiteral("d=1"));
    EXPECT_EQ(Lines(QStringLiteral("DataStreamDef.dta"), QStringLiteral("S")), QStringList{QStringLiteral("d=1")});
    // The same section name in the stream table stays empty, so defaults are not mixed into
    // ordinary reads.
    EXPECT_EQ(Streams()->GetAsString(QStringLiteral("S")), QString());
}

TEST_F(StreamTablesTest, FormParametersKeepCorrectionsUnderTheirID)
{
    IntfPtr<TFormularzeZUV_FormsParams> params(core::New<TFormularzeZUV_FormsParams>(db_.Get()));
    params->SetCorrectsFields(QStringLiteral("PIT11#1"), QStringLiteral("P1=10,20"));
    Reopen();
    params = core::New<TFormularzeZUV_FormsParams>(db_.Get());
    EXPECT_EQ(params->GetCorrectsFields(QStringLiteral("PIT11#1")), QStringLiteral("P1=10,20"));
    params->CorrectFieldsDelete(QStringLiteral("PIT11#1"));
    EXPECT_EQ(params->GetCorrectsFields(QStringLiteral("PIT11#1")), QString());
    // Deleting removes the key itself. An empty value would also read back as an empty text above,
    // so the raw key is checked too.
    EXPECT_EQ(Read(QStringLiteral("FParams.dta"), QStringLiteral("correct"), QStringLiteral("PIT11#1")),
              QStringLiteral("<missing>"));
}

TEST_F(StreamTablesTest, FormsListIsIgnoredWithoutVersionAndKeyedBySlashPaths)
{
    IntfPtr<TFormularzeZUV_FormsListData> list(core::New<TFormularzeZUV_FormsListData>(db_.Get()));
    db_->WriteString(kFormsList, QStringLiteral("C:/Dovavivazu/"), QStringLiteral("PIT11"), QStringLiteral("1"));
    // The section is there, but without Ver in Params the stored list counts as empty. The path is
    // given with backslashes while the section name has slashes.
    EXPECT_EQ(list->GetAsString(QStringLiteral("C:\\Dovavivazu\\")), QString()) << "no Ver yet";

    list->SetAsString(QStringLiteral("C:\\Dovavivazu\\"), QStringLiteral("PIT11=2\r\nVAT7=1\r\n"));
    Reopen();
    EXPECT_EQ(Read(kFormsList, QStringLiteral("Params"), QStringLiteral("Ver")), QStringLiteral("2"));
    EXPECT_EQ(Lines(kFormsList, QStringLiteral("C:/Dovavivazu/")),
              (QStringList{QStringLiteral("PIT11=2"), QStringLiteral("VAT7=1")}));
    list = core::New<TFormularzeZUV_FormsListData>(db_.Get());
    // Unlike the streams, the list returns its last line break.
    EXPECT_EQ(list->GetAsString(QStringLiteral("C:\\Dovavivazu\\")), QStringLiteral("PIT11=2\r\nVAT7=1\r\n"));
}

TEST_F(StreamTablesTest, FormsListWithTheSameTextLeavesVersionAlone)
{
    db_->WriteString(kFormsList, QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("1"));
    IntfPtr<TFormularzeZUV_FormsListData> list(core::New<TFormularzeZUV_FormsListData>(db_.Get()));
    list->SetAsString(QStringLiteral("F"), QStringLiteral("A=1\r\n"));
    Reopen();
    // Ver is written when a list changes. The equal text is recognised here although the table has
    // no Ver, so none is added.
    EXPECT_EQ(Read(kFormsList, QStringLiteral("Params"), QStringLiteral("Ver")), QStringLiteral("<missing>"));
    EXPECT_EQ(Lines(kFormsList, QStringLiteral("F")), QStringList{QStringLiteral("A=1")}) << "written to disk";
}

} // namespace
